// IMA-style ADPCM decoding of the recorder's 3-, 4- and 5-bit frames.
// Pure functions over plain data: nothing here prints, allocates or exits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovrik {

// A frame is W bytes holding eight W-bit codes, W being the code width.
constexpr int kSamplesPerFrame = 8;
constexpr int kMaxCodeWidth = 5;

// Decoder state, carried from frame to frame through a whole recording.
struct AdpcmState {
    int16_t predictor = 0;
    int8_t index = 0;  // 0..88 between codes
};

constexpr int kStepCount = 89;
// The 89 step sizes of IMA ADPCM.
inline constexpr int16_t kStepTable[kStepCount] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Step-index moves, indexed by the whole code; the sign bit does not matter,
// so both halves of each table are the same.
inline constexpr int8_t kIndexAdjust3[8] = {-1, -1, 2, 6, -1, -1, 2, 6};
inline constexpr int8_t kIndexAdjust4[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
inline constexpr int8_t kIndexAdjust5[32] = {-1, -1, -1, -1, -1, -1, -1, -1, 2,  4,  6,
                                  8,  10, 12, 14, 16, -1, -1, -1, -1, -1, -1,
                                  -1, -1, 2,  4,  6,  8,  10, 12, 14, 16};

constexpr const int8_t* indexAdjustTable(int codeWidth) {
    return codeWidth == 3 ? kIndexAdjust3 : (codeWidth == 4 ? kIndexAdjust4 : kIndexAdjust5);
}

// What a code of the given magnitude adds to (or takes from) the predictor:
// step>>(W-1), plus step>>j for each set magnitude bit, the highest bit
// having j = 0. Each copy is shifted on its own, so the sum rounds unlike
// step*(2m+1)>>k would, and the recorder's samples depend on that.
constexpr int codeDifference(int codeWidth, int step, int magnitude) {
    if (codeWidth < 3 || codeWidth > kMaxCodeWidth) return 0;
    int magnitudeBits = codeWidth - 1;
    int diff = step >> magnitudeBits;
    for (int j = 0; j < magnitudeBits; ++j) {
        if (magnitude & (1 << (magnitudeBits - 1 - j))) diff += step >> j;
    }
    return diff;
}

constexpr int clampIndex(int index) {
    return index < 0 ? 0 : (index > kStepCount - 1 ? kStepCount - 1 : index);
}

constexpr bool isValidCodeWidth(int codeWidth) {
    return codeWidth >= 3 && codeWidth <= kMaxCodeWidth;
}

// Decodes one frame of codeWidth (3, 4 or 5) bytes into eight samples,
// moving state on. The caller guarantees a valid width.
void decodeFrame(int codeWidth, const uint8_t* frame, int16_t* samples, AdpcmState& state);

// Decodes frameCount consecutive frames; samples receives 8 per frame.
// Same result as calling decodeFrame on each frame in turn.
void decodeFrames(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                  AdpcmState& state);

// One code, the plain way: the step from the index before the code, the
// index moved and clamped, the predictor moved and clamped. Returns the
// sample, which is also the new predictor.
int16_t expandCode(int codeWidth, int code, AdpcmState& state);

// The plain code-by-code decoder, kept as the yardstick for the fast one.
void decodeFrameReference(int codeWidth, const uint8_t* frame, int16_t* samples,
                          AdpcmState& state);

}  // namespace tovrik
