// The shipped decoder. The difference a code adds and the step index it
// leads to depend only on the index before it and the code, so both are
// worked out once, at compile time, into one table per width; decoding a
// code is then one look-up, one addition and a clamp.
#include <array>

#include "adpcm/adpcm.h"

namespace tovrik {
namespace {

struct CodeEffect {
    int32_t delta;     // signed difference added to the predictor
    int32_t nextIndex;
};

template <int W>
using EffectTable = std::array<CodeEffect, kStepCount << W>;

template <int W>
constexpr EffectTable<W> makeEffectTable() {
    EffectTable<W> table{};
    constexpr int kMagnitudeBits = W - 1;
    for (int index = 0; index < kStepCount; ++index) {
        int step = kStepTable[index];
        for (int code = 0; code < (1 << W); ++code) {
            int diff = codeDifference(W, step, code & ((1 << kMagnitudeBits) - 1));
            int next = clampIndex(index + indexAdjustTable(W)[code]);
            bool negative = code >> kMagnitudeBits;
            table[(index << W) | code] = CodeEffect{negative ? -diff : diff, next << W};
        }
    }
    return table;
}

constexpr EffectTable<3> kEffects3 = makeEffectTable<3>();
constexpr EffectTable<4> kEffects4 = makeEffectTable<4>();
constexpr EffectTable<5> kEffects5 = makeEffectTable<5>();

// nextIndex is kept pre-shifted by W, so the row offset of the next look-up
// needs no shift on the serial chain.
template <int W>
inline void decodeFramesOfWidth(const EffectTable<W>& effects, const uint8_t* frames,
                                size_t frameCount, int16_t* samples, AdpcmState& state) {
    int32_t predictor = state.predictor;
    int32_t row = int32_t{state.index} << W;
    for (size_t f = 0; f < frameCount; ++f, frames += W, samples += kSamplesPerFrame) {
        uint64_t bits = 0;
        for (int b = 0; b < W; ++b) bits = (bits << 8) | frames[b];
        for (int i = 0; i < kSamplesPerFrame; ++i) {
            int code = static_cast<int>(bits >> (W * (kSamplesPerFrame - 1 - i))) & ((1 << W) - 1);
            const CodeEffect& effect = effects[row | code];
            predictor += effect.delta;
            predictor = predictor > 32767 ? 32767 : predictor;
            predictor = predictor < -32768 ? -32768 : predictor;
            samples[i] = static_cast<int16_t>(predictor);
            row = effect.nextIndex;
        }
    }
    state.predictor = static_cast<int16_t>(predictor);
    state.index = static_cast<int8_t>(row >> W);
}

}  // namespace

void decodeFrames(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                  AdpcmState& state) {
    if (codeWidth == 3) decodeFramesOfWidth<3>(kEffects3, frames, frameCount, samples, state);
    else if (codeWidth == 4) decodeFramesOfWidth<4>(kEffects4, frames, frameCount, samples, state);
    else decodeFramesOfWidth<5>(kEffects5, frames, frameCount, samples, state);
}

void decodeFrame(int codeWidth, const uint8_t* frame, int16_t* samples, AdpcmState& state) {
    decodeFrames(codeWidth, frame, 1, samples, state);
}

}  // namespace tovrik
