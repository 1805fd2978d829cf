#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "adpcm/kernels.h"
#include "tests/guarded_bytes.h"
#include "tests/kernel_fixture.h"

namespace tovrik {
namespace {

using Samples = std::vector<int16_t>;

struct WorkedFrame {
    int width;
    AdpcmState start;
    std::vector<uint8_t> frame;
    Samples samples;
    AdpcmState end;
};

// Frames worked out by hand from the recorder's scheme. The second row of
// each width starts where the first ended, as it would in a recording.
const WorkedFrame kWorkedFrames[] = {
    {3, {0, 0}, {0x05, 0x39, 0x77}, {1, 5, 13, 28, 24, 14, -2, -30}, {-30, 14}},
    {3, {-30, 14}, {0xE5, 0x1C, 0x2F}, {-79, -42, 14, 54, -8, 7, -33, -120}, {-120, 26}},
    {3, {0, 0}, {0xFF, 0xFF, 0xFF}, {-11, -33, -72, -143, -270, -497, -899, -1613}, {-1613, 48}},
    {3, {0, 0}, {0x00, 0x00, 0x00}, {1, 2, 3, 4, 5, 6, 7, 8}, {8, 0}},
    {4, {0, 0}, {0x7F, 0x08, 0x19, 0xA3}, {11, -19, -15, -18, -8, -17, -30, -13}, {-13, 10}},
    {4, {-13, 10}, {0xC4, 0x2B, 0x9E, 0x61}, {-34, -9, 8, -13, -20, -53, 6, 30}, {30, 22}},
    {4, {0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}, {-11, -41, -104, -240, -533, -1164, -2521, -5431}, {-5431, 64}},
    {4, {0, 0}, {0x00, 0x00, 0x00, 0x00}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0}},
    {5, {0, 0}, {0x7F, 0x08, 0x19, 0xA3, 0x55}, {11, -42, 7, 22, -9, 61, -44, -140}, {-140, 30}},
    {5, {-140, 30}, {0xC6, 0x5D, 0x3A, 0x90, 0x0F}, {-278, -463, -47, -429, -975, -568, -527, 630}, {630, 62}},
    {5, {0, 0}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {-11, -76, -378, -1780, -8223, -32768, -32768, -32768}, {-32768, 88}},
    {5, {0, 0}, {0x00, 0x00, 0x00, 0x00, 0x00}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0}},
};

using Decoder = void (*)(int, const uint8_t*, int16_t*, AdpcmState&);

class DecoderTest : public ::testing::TestWithParam<Decoder> {};

// A row that starts where the row before ended is decoded from the state
// that row left, as the next frame of a recording is: the hand-worked
// samples then show the state carried across calls, not only read.
TEST_P(DecoderTest, WorkedFramesComeOutExactly) {
    const WorkedFrame* previous = nullptr;
    AdpcmState carried;
    for (const auto& row : kWorkedFrames) {
        bool follows = previous && previous->width == row.width && previous->end.predictor == row.start.predictor &&
                       previous->end.index == row.start.index;
        SCOPED_TRACE(::testing::Message() << "width " << row.width << " from (" << row.start.predictor
                                          << ", " << int{row.start.index} << ")"
                                          << (follows ? ", carried from the row before" : ""));
        AdpcmState state = follows ? carried : row.start;
        Samples samples(kSamplesPerFrame);
        GetParam()(row.width, row.frame.data(), samples.data(), state);
        EXPECT_EQ(samples, row.samples);
        EXPECT_EQ(state.predictor, row.end.predictor);
        EXPECT_EQ(int{state.index}, int{row.end.index});
        carried = state;
        previous = &row;
    }
}

struct CodeCase {
    const char* what;
    int width;
    AdpcmState start;
    uint8_t frame[5];
    int16_t firstSample;
    int firstIndexAfter;  // index after the first code, read from a one-code probe
};

TEST_P(DecoderTest, SingleCodeEdges) {
    // Each frame's first code is the one under test.
    const CodeCase cases[] = {
        // sign set, magnitude 0: takes away the base term; not the same as code 0
        {"5-bit code 16 subtracts step>>4", 5, {1000, 40}, {0x80, 0, 0, 0, 0}, 979, 39},
        {"4-bit code 8 subtracts step>>3", 4, {1000, 40}, {0x80, 0, 0, 0}, 958, 39},
        {"3-bit code 4 subtracts step>>2", 3, {1000, 40}, {0x80, 0, 0}, 916, 39},
        // the step comes from the index before the code (15289 at index 80)
        {"5-bit 15 at index 80", 5, {30000, 80}, {0x78, 0, 0, 0, 0}, 32767, 88},
        {"4-bit 15 at index 80", 4, {-30000, 80}, {0xF0, 0, 0, 0}, -32768, 88},
        {"3-bit 3 at index 80", 3, {0, 80}, {0x60, 0, 0}, 26755, 86},
        // 63483 does not fit 16 bits: the sum is formed wide, then clamped
        {"largest 5-bit difference", 5, {-32768, 88}, {0x78, 0, 0, 0, 0}, 30715, 88},
        {"index 0 stays 0 on -1", 4, {0, 0}, {0x10, 0, 0, 0}, 1, 0},
        {"index 88 stays 88 on +8", 4, {0, 88}, {0x70, 0, 0, 0}, 32767, 88},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AdpcmState probe = c.start;
        int16_t sample = expandCode(c.width, c.frame[0] >> (8 - c.width), probe);
        AdpcmState state = c.start;
        int16_t samples[kSamplesPerFrame];
        GetParam()(c.width, c.frame, samples, state);
        EXPECT_EQ(samples[0], c.firstSample);
        EXPECT_EQ(sample, c.firstSample);
        EXPECT_EQ(int{probe.index}, c.firstIndexAfter);
    }
}

std::string decoderName(const ::testing::TestParamInfo<Decoder>& info) {
    return info.param == &decodeFrame ? "Shipped" : "Reference";
}
INSTANTIATE_TEST_SUITE_P(Decoders, DecoderTest,
                         ::testing::Values(&decodeFrame, &decodeFrameReference), decoderName);

// Every kernel this machine supports, forced in turn, against the plain
// decoder.
class KernelTest : public ForcedKernel {};

// The plain decoder over a whole stream, frame by frame.
Samples referenceSamples(int width, const std::vector<uint8_t>& data, AdpcmState& state) {
    size_t frames = data.size() / width;
    Samples out(frames * kSamplesPerFrame);
    for (size_t f = 0; f < frames; ++f) {
        decodeFrameReference(width, data.data() + f * width, out.data() + f * kSamplesPerFrame, state);
    }
    return out;
}

// decodeFrames over a whole stream, in consecutive calls of the given sizes
// (repeated as needed), the state carried from call to call.
Samples decodedInCalls(int width, const std::vector<uint8_t>& data, const std::vector<size_t>& callSizes,
                       AdpcmState& state) {
    size_t frames = data.size() / width;
    Samples out(frames * kSamplesPerFrame);
    for (size_t done = 0, call = 0; done < frames; ++call) {
        size_t count = std::min(callSizes[call % callSizes.size()], frames - done);
        decodeFrames(width, data.data() + done * width, count, out.data() + done * kSamplesPerFrame, state);
        done += count;
    }
    return out;
}

std::vector<uint8_t> randomStream(size_t frames, int width, std::mt19937& random) {
    std::vector<uint8_t> data(frames * width);
    for (auto& b : data) b = static_cast<uint8_t>(random());
    return data;
}

// Packs codes, eight to a frame, into one big-endian bit string.
std::vector<uint8_t> packCodes(int width, const std::vector<int>& codes) {
    std::vector<uint8_t> data(codes.size() * width / 8);
    for (size_t i = 0; i < codes.size(); ++i) {
        for (int bit = 0; bit < width; ++bit) {
            size_t at = i * width + bit;
            if ((codes[i] >> (width - 1 - bit)) & 1) data[at / 8] |= static_cast<uint8_t>(0x80 >> (at % 8));
        }
    }
    return data;
}

void expectSameAsReference(int width, const std::vector<uint8_t>& data, AdpcmState start,
                           const std::vector<size_t>& callSizes) {
    AdpcmState plain = start, fast = start;
    Samples expected = referenceSamples(width, data, plain);
    Samples actual = decodedInCalls(width, data, callSizes, fast);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(actual[i], expected[i]) << "sample " << i << " of " << expected.size();
    }
    EXPECT_EQ(fast.predictor, plain.predictor);
    EXPECT_EQ(int{fast.index}, int{plain.index});
}

TEST_P(KernelTest, RandomStreamsOfEveryWidthMatchTheReference) {
    std::mt19937 random(2026);
    for (int width = 3; width <= 5; ++width) {
        for (int trial = 0; trial < 20; ++trial) {
            size_t frames = 1 + random() % 20000;
            AdpcmState start{static_cast<int16_t>(random()), static_cast<int8_t>(random() % kStepCount)};
            SCOPED_TRACE(::testing::Message() << width << "-bit, " << frames << " frames in one call, trial " << trial);
            expectSameAsReference(width, randomStream(frames, width, random), start, {frames});
        }
    }
}

// Codes that hold the index at one end of its range (the largest
// magnitudes at 88, the smallest at 0) while the predictor runs into its
// limits, from states at both limits.
TEST_P(KernelTest, StreamsPinnedAtTheLimitsMatchTheReference) {
    enum Sign { kUp, kDown, kEither };
    struct Case {
        const char* what;
        AdpcmState start;
        bool largest;  // magnitudes that raise the index, else ones that lower it
        Sign sign;
    };
    const Case cases[] = {
        {"index 88, predictor held at the top", {32767, 88}, true, kUp},
        {"index 88, predictor held at the bottom", {-32768, 88}, true, kDown},
        {"index 88, predictor thrown from limit to limit", {0, 88}, true, kEither},
        {"index 0, predictor held at the top", {32767, 0}, false, kUp},
        {"index 0, predictor held at the bottom", {-32768, 0}, false, kDown},
        {"index 0, predictor wandering near the bottom", {-32768, 0}, false, kEither},
    };
    std::mt19937 random(88);
    for (int width = 3; width <= 5; ++width) {
        int half = 1 << (width - 2);  // magnitudes below half lower the index, the rest raise it
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << width << "-bit, " << c.what);
            std::vector<int> codes(3001 * kSamplesPerFrame);
            for (auto& code : codes) {
                int magnitude = static_cast<int>(random() % half) + (c.largest ? half : 0);
                bool negative = c.sign == kDown || (c.sign == kEither && random() % 2 == 1);
                code = magnitude | (negative ? 1 << (width - 1) : 0);
            }
            std::vector<uint8_t> data = packCodes(width, codes);
            for (const auto& calls : {std::vector<size_t>{3001}, std::vector<size_t>{129, 1, 2048, 63}}) {
                expectSameAsReference(width, data, c.start, calls);
            }
        }
    }
}

// One long stream, cut into calls of many sizes: single frames, odd sizes,
// sizes around the vector kernels' segment and block limits (16, 32 or 64
// segments of 5 to 32 frames, and up to 15, 31 or 63 frames left over),
// and the converter's largest call (4096 frames).
TEST_P(KernelTest, StateCarriesAcrossCallsOfEverySize) {
    const std::vector<size_t> sizes = {1,    2,    3,    7,    31,   33,   63,   64,   65,   79,   80,   81,
                                       95,   127,  128,  129,  159,  160,  161,  191,  319,  320,  321,  383,
                                       511,  512,  513,  527,  1000, 1023, 1024, 1025, 1055, 2015, 2047, 2048,
                                       2049, 2111, 4031, 4032, 4033, 4095, 4096, 4097, 6143, 6144, 6145, 8191,
                                       1,    5,    4096};
    std::mt19937 random(4096);
    for (int width = 3; width <= 5; ++width) {
        SCOPED_TRACE(::testing::Message() << width << "-bit");
        std::vector<uint8_t> data = randomStream(80000, width, random);
        expectSameAsReference(width, data, AdpcmState{}, sizes);
        for (size_t size : sizes) {
            SCOPED_TRACE(::testing::Message() << "calls of " << size << " frames");
            std::vector<uint8_t> part(data.begin(), data.begin() + std::min<size_t>(data.size(), 3 * size * width + 5 * width));
            AdpcmState start{static_cast<int16_t>(random()), static_cast<int8_t>(random() % kStepCount)};
            expectSameAsReference(width, part, start, {size});
        }
    }
}

// A call's last frame may end exactly where readable memory ends: no
// kernel reads past its input, whatever the call's size (the vector
// kernels load more than a frame at a time, and copy the frames near the
// end first).
TEST_P(KernelTest, StreamsEndingWhereReadableMemoryEndsAreReadNoFurther) {
    std::mt19937 random(16);
    for (int width = 3; width <= 5; ++width) {
        for (size_t frames : {1, 2, 7, 79, 80, 95, 128, 129, 160, 191, 320, 383, 511, 512, 527, 1000, 1024, 2048,
                              2111, 4096}) {
            SCOPED_TRACE(::testing::Message() << width << "-bit, " << frames << " frames");
            std::vector<uint8_t> data = randomStream(frames, width, random);
            AdpcmState plain{}, fast{};
            Samples expected = referenceSamples(width, data, plain);
            Samples actual(expected.size());
            GuardedBytes guarded(data.data(), data.size());
            if (guarded.data() == nullptr) GTEST_SKIP() << "no unreadable memory to put the stream against here";
            decodeFrames(width, guarded.data(), frames, actual.data(), fast);
            EXPECT_EQ(actual, expected);
            EXPECT_EQ(fast.predictor, plain.predictor);
            EXPECT_EQ(int{fast.index}, int{plain.index});
        }
    }
}

TOVRIK_FOR_EACH_KERNEL(KernelTest);

}  // namespace
}  // namespace tovrik
