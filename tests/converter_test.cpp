// The converter fed as a browser or a pipe would feed it: one byte at a
// time, odd slices that cut frames, header and FF/REV blocks anywhere, the
// whole file at once. Every slicing gives the same WAV bytes and the same
// percentages, those of the recorder's own way of reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "convert/converter.h"
#include "tests/support.h"

namespace tovrik::test {
namespace {

struct Streamed {
    ConverterEvent end = ConverterEvent::NeedInput;
    int codeWidth = 0;
    uint64_t framesDecoded = 0;  // when the run ended
    Bytes wav;
    std::vector<uint64_t> percentages;
};

// How the caller learns that the input has ended: with its last bytes, as
// the command line and the page do when the size is known, or only from an
// empty slice after them, as a reader of a pipe does (no data behind it).
enum class Ending { WithLastBytes, ByEmptySlice };

// Feeds file in slices of the given sizes, repeated to the end, and drains
// every event; the WAV is the finished header in front of the samples.
// framesToLimit starts the run that near the WAV's limit.
Streamed stream(const Bytes& file, uint32_t skipInterval, const std::vector<size_t>& sliceSizes,
                Ending ending = Ending::WithLastBytes, uint64_t framesToLimit = kMaxWavFrames) {
    static Converter c;
    startConverterNearLimit(c, file.size(), skipInterval, framesToLimit);
    Streamed out;
    out.wav.resize(kWavHeaderSize);
    ConverterInput input;
    size_t at = 0, slice = 0;
    for (;;) {
        ConverterEvent event = convertSome(c, input);
        switch (event) {
            case ConverterEvent::NeedInput: {
                EXPECT_EQ(input.position, input.size) << "asked for more before taking all";
                size_t size = std::min(sliceSizes[slice++ % sliceSizes.size()], file.size() - at);
                if (ending == Ending::ByEmptySlice) {
                    input = at == file.size() ? ConverterInput{nullptr, 0, 0, true}
                                              : ConverterInput{file.data() + at, size, 0, false};
                } else {
                    input = ConverterInput{file.data() + at, size, 0, at + size == file.size()};
                }
                at += size;
                break;
            }
            case ConverterEvent::HeaderRead:
                out.codeWidth = codeWidth(c);
                break;
            case ConverterEvent::Progress:
                out.percentages.push_back(progressShown(c));
                break;
            case ConverterEvent::SamplesReady:
                EXPECT_EQ(wavSampleCount(c), size_t{65536});
                out.wav.insert(out.wav.end(), wavSamples(c), wavSamples(c) + wavSampleCount(c));
                break;
            case ConverterEvent::Finished: {
                out.wav.insert(out.wav.end(), wavSamples(c), wavSamples(c) + wavSampleCount(c));
                uint8_t header[kWavHeaderSize];
                fillWavHeader(header, framesDecoded(c));
                std::copy(header, header + kWavHeaderSize, out.wav.begin());
                out.end = event;
                out.framesDecoded = framesDecoded(c);
                return out;
            }
            case ConverterEvent::UnknownFormat:
            case ConverterEvent::TooLong:
                out.end = event;
                out.framesDecoded = framesDecoded(c);
                EXPECT_EQ(convertSome(c, input), event) << "a failed run stays failed";
                return out;
        }
    }
}

template <typename T>
bool startsWith(const std::vector<T>& whole, const std::vector<T>& start) {
    return start.size() <= whole.size() && std::equal(start.begin(), start.end(), whole.begin());
}

struct Recording {
    const char* what;
    Bytes file;
    int width;
    bool blocks;
};

std::vector<Recording> recordings() {
    Bytes shortLast = recorder(4, randomBytes(4 * 9000 + 3, 1));
    Bytes threeBlocks = recorder(3, withBlocks(randomBytes(3 * (4096 * 3 + 70) + 1, 2), false));
    Bytes endsInBlock = recorder(4, randomBytes(12288 + 200, 3));
    Bytes blockAtEnd = recorder(4, withBlocks(randomBytes(12288 * 2, 4), true));
    return {
        {"4-bit, short last frame", shortLast, 4, false},
        {"3-bit with blocks, partial frame", threeBlocks, 3, true},
        {"the same bytes read plain", threeBlocks, 3, false},
        {"4-bit ending inside a block", endsInBlock, 4, true},
        {"4-bit, a block at the very end", blockAtEnd, 4, true},
        {"5-bit with blocks never skips", recorder(5, randomBytes(5 * 6000 + 2, 5)), 5, true},
        {"header only", recorder(4, {}), 4, false},
        {"a lone width byte", Bytes{3}, 3, false},
        {"several PCM buffers", recorder(4, randomBytes(4 * (3 * 4096 + 1), 6)), 4, true},
        {"one frame past a full buffer", recorder(5, randomBytes(5 * 4097, 7)), 5, false},
    };
}

const std::vector<std::vector<size_t>> kSlicings = {
    {SIZE_MAX},                   // all at once
    {1},                          // a byte at a time
    {7},                          // cuts every frame width
    {511, 1, 2},                  // around the header's end
    {12800, 12288, 513},          // around FF/REV blocks
    {65536},                      // the command line's blocks
    {3, 5, 4, 4096, 1, 100000},   // a mix
};

TEST(Converter, EverySlicingGivesTheRecordersBytesAndProgress) {
    for (const auto& r : recordings()) {
        SCOPED_TRACE(r.what);
        RecorderReading expected = readTheRecordersWay(r.file, r.width, r.blocks);
        Bytes expectedWav = wavFile(expected.samples);
        for (const auto& slicing : kSlicings) {
            SCOPED_TRACE(::testing::Message() << "first slice " << slicing[0]);
            Streamed got = stream(r.file, r.blocks ? kFfRevInterval : 0, slicing);
            ASSERT_EQ(got.end, ConverterEvent::Finished);
            EXPECT_EQ(got.codeWidth, r.width);
            EXPECT_TRUE(got.wav == expectedWav) << got.wav.size() << " bytes, expected " << expectedWav.size();
            EXPECT_EQ(got.percentages, expected.percentages);
        }
    }
}

// The slice that ends the input may be empty, its data null: nothing is
// read from it, and the run ends as if the end had come with the last bytes.
TEST(Converter, AnEmptyLastSliceEndsTheRunLikeTheLastBytes) {
    for (const auto& r : recordings()) {
        SCOPED_TRACE(r.what);
        uint32_t interval = r.blocks ? kFfRevInterval : 0;
        for (const auto& slicing : kSlicings) {
            SCOPED_TRACE(::testing::Message() << "first slice " << slicing[0]);
            Streamed withLastBytes = stream(r.file, interval, slicing);
            Streamed byEmptySlice = stream(r.file, interval, slicing, Ending::ByEmptySlice);
            ASSERT_EQ(byEmptySlice.end, ConverterEvent::Finished);
            EXPECT_TRUE(byEmptySlice.wav == withLastBytes.wav);
            EXPECT_EQ(byEmptySlice.percentages, withLastBytes.percentages);
        }
    }
}

// Started near the WAV's limit, a few thousand frames reach it: a file
// that ends on it is whole, one frame more (even a short one) is refused,
// and nothing past it is ever decoded. Read a byte at a time the limit is
// met read by read; in whole slices, inside a run of quiet frames.
TEST(Converter, StopsAtTheWavLimitUnderEverySlicing) {
    Bytes twoBlocks = recorder(4, withBlocks(randomBytes(4 * 9000, 13), false));  // 9000 frames
    Bytes shortLast = recorder(3, randomBytes(3 * 5000 + 2, 14));                  // 5001 frames
    Bytes headerOnly = recorder(5, {});
    const struct {
        const char* what;
        const Bytes& file;
        int width;
        bool blocks;
        uint64_t framesToLimit;
    } cases[] = {
        {"ends on the limit", twoBlocks, 4, true, 9000},
        {"one frame past it", twoBlocks, 4, true, 8999},
        {"past it inside a buffer", twoBlocks, 4, true, 5000},
        {"the limit on a full buffer", twoBlocks, 4, true, 4096},
        {"the limit on a block", twoBlocks, 4, true, 3072},
        {"the limit before the first frame", twoBlocks, 4, true, 0},
        {"a short last frame past it", shortLast, 3, false, 5000},
        {"far from the end of a plain file", shortLast, 3, false, 2500},
        {"a short last frame on it", shortLast, 3, false, 5001},
        {"no frames at the limit", headerOnly, 5, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecorderReading expected = readTheRecordersWay(c.file, c.width, c.blocks);
        Bytes expectedWav = wavFile(expected.samples);
        uint64_t frames = expected.samples.size() / kSamplesPerFrame;
        bool fits = frames <= c.framesToLimit;
        for (Ending ending : {Ending::WithLastBytes, Ending::ByEmptySlice}) {
            for (const auto& slicing : kSlicings) {
                SCOPED_TRACE(::testing::Message() << "first slice " << slicing[0]);
                Streamed got = stream(c.file, c.blocks ? kFfRevInterval : 0, slicing, ending, c.framesToLimit);
                ConverterEvent end = fits ? ConverterEvent::Finished : ConverterEvent::TooLong;
                EXPECT_EQ(got.end, end);
                if (got.end != end) continue;
                EXPECT_EQ(got.framesDecoded, kMaxWavFrames - c.framesToLimit + std::min(frames, c.framesToLimit));
                // The samples handed out are the file's own from its start:
                // all of them when it fits, none past the limit when not.
                Bytes handedOut(got.wav.begin() + kWavHeaderSize, got.wav.end());
                Bytes fileSamples(expectedWav.begin() + kWavHeaderSize, expectedWav.end());
                if (fits) {
                    EXPECT_TRUE(handedOut == fileSamples);
                    EXPECT_EQ(got.percentages, expected.percentages);
                } else {
                    EXPECT_LE(handedOut.size(), c.framesToLimit * kBytesPerFrame);
                    EXPECT_TRUE(startsWith(fileSamples, handedOut));
                    EXPECT_TRUE(startsWith(expected.percentages, got.percentages));
                }
            }
        }
    }
}

TEST(Converter, RandomSlicingsOfALongRecording) {
    Bytes file = recorder(3, withBlocks(randomBytes(3 * 40000, 8), false));
    Bytes expected = wavFile(readTheRecordersWay(file, 3, true).samples);
    std::mt19937 random(9);
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<size_t> slicing(50);
        for (auto& size : slicing) size = 1 + random() % (trial < 10 ? 40 : 30000);
        EXPECT_TRUE(stream(file, kFfRevInterval, slicing).wav == expected) << "trial " << trial;
    }
}

TEST(Converter, RefusesWhatIsNotARecording) {
    const struct {
        const char* what;
        Bytes file;
        int width;
    } cases[] = {
        {"empty", {}, 0},
        {"width 7", recorder(7, randomBytes(100, 10)), 7},
        {"a negative width byte", recorder(0x84, randomBytes(100, 11)), -124},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& slicing : {std::vector<size_t>{1}, std::vector<size_t>{SIZE_MAX}}) {
            Streamed got = stream(c.file, 0, slicing);
            EXPECT_EQ(got.end, ConverterEvent::UnknownFormat);
            EXPECT_EQ(got.codeWidth, c.width);
            EXPECT_TRUE(got.percentages.empty());
        }
    }
}

}  // namespace
}  // namespace tovrik::test
