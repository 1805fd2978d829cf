#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "adpcm/adpcm.h"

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

TEST_P(DecoderTest, WorkedFramesComeOutExactly) {
    for (const auto& row : kWorkedFrames) {
        SCOPED_TRACE(::testing::Message() << "width " << row.width << " from (" << row.start.predictor
                                          << ", " << int{row.start.index} << ")");
        AdpcmState state = row.start;
        Samples samples(kSamplesPerFrame);
        GetParam()(row.width, row.frame.data(), samples.data(), state);
        EXPECT_EQ(samples, row.samples);
        EXPECT_EQ(state.predictor, row.end.predictor);
        EXPECT_EQ(int{state.index}, int{row.end.index});
    }
}

TEST_P(DecoderTest, StateCarriesAcrossFrames) {
    // The same frame decodes differently in the middle of a run than from a fresh state.
    const uint8_t frames[] = {0x7F, 0x08, 0x19, 0xA3, 0xC4, 0x2B, 0x9E, 0x61};
    AdpcmState state;
    Samples first(8), second(8), fresh(8);
    GetParam()(4, frames, first.data(), state);
    GetParam()(4, frames + 4, second.data(), state);
    EXPECT_EQ(second, (Samples{-34, -9, 8, -13, -20, -53, 6, 30}));
    AdpcmState freshState;
    GetParam()(4, frames + 4, fresh.data(), freshState);
    EXPECT_NE(fresh, second);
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

// The fast decoder against the plain one on long random streams of every
// width and from random mid-run states, frame by frame and in batches.
TEST(FastDecoder, MatchesReferenceOnLongRandomStreams) {
    std::mt19937 random(2026);
    for (int width = 3; width <= 5; ++width) {
        for (int trial = 0; trial < 20; ++trial) {
            size_t frames = 1 + random() % 5000;
            std::vector<uint8_t> data(frames * width);
            for (auto& b : data) b = static_cast<uint8_t>(random());
            AdpcmState start{static_cast<int16_t>(random()), static_cast<int8_t>(random() % 89)};
            AdpcmState fast = start, plain = start;
            Samples fastOut(frames * 8), plainOut(frames * 8);
            decodeFrames(width, data.data(), frames, fastOut.data(), fast);
            for (size_t f = 0; f < frames; ++f) {
                decodeFrameReference(width, data.data() + f * width, plainOut.data() + f * 8, plain);
            }
            ASSERT_EQ(fastOut, plainOut) << "width " << width << " trial " << trial;
            ASSERT_EQ(fast.predictor, plain.predictor);
            ASSERT_EQ(fast.index, plain.index);
        }
    }
}

}  // namespace
}  // namespace tovrik
