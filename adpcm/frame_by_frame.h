// The frame-by-frame decoder, one frame after another, written once for
// every kernel: the portable and SSE2 kernels are this decoder, and each
// vector kernel runs it, compiled with its own instruction set, for calls
// too short for its segments and for a call's last frames. Two serial
// chains limit the speed of ADPCM decoding: the step index, which each code
// moves, and the predictor, which each code moves and clamps. Both are
// shortened here with tables worked out once, at compile time; the plain
// code-by-code decoder in reference.cpp is the yardstick the tests hold
// this one to.
//
// The Predictor type parameter says how a kernel adds with 16-bit
// saturation; each kernel's file passes a type of its own.
#pragma once

#include "adpcm/adpcm.h"

namespace tovrik {

// What one code does at one step index. The signed difference (up to
// +-63483) is kept as two halves of the same sign, each within 16 bits:
// adding them one after the other with 16-bit saturation clamps exactly as
// adding the whole and clamping once would, since once the first half
// saturates the second pushes the same way. That is two one-cycle additions
// on the predictor's chain instead of an addition and two compares.
struct CodeEffect {
    int16_t firstHalf;
    int16_t secondHalf;
    int32_t nextIndex;
};

// Two consecutive codes move the index as one clamped addition,
// min(max(index + move, low), high): a few cycles for the pair, with no
// table look-up on the index's chain.
struct PairMove {
    int8_t move;
    int8_t low;
    int8_t high;
};

template <int W>
struct FrameTables {
    CodeEffect effects[kStepCount << W];
    PairMove pairMoves[1 << (2 * W)];
};

// Data only, worked out when compiled (frame_tables.cpp): one copy serves
// every kernel.
extern const FrameTables<3> kFrameTables3;
extern const FrameTables<4> kFrameTables4;
extern const FrameTables<5> kFrameTables5;

// The decoder itself is internal to each file that includes it: each
// kernel compiles its own copy with its own instruction set, which the
// linker never swaps for another file's.
namespace {

template <int W, class Predictor>
inline void decodeFramesOfWidth(const FrameTables<W>& tables, const uint8_t* frames, size_t frameCount,
                                int16_t* samples, AdpcmState& state) {
    constexpr int kCodeMask = (1 << W) - 1;
    Predictor predictor(state.predictor);
    int index = state.index;
    for (size_t f = 0; f < frameCount; ++f, frames += W, samples += kSamplesPerFrame) {
        uint64_t bits = 0;  // the frame as one big-endian bit string
        for (int b = 0; b < W; ++b) bits = (bits << 8) | frames[b];
        for (int i = 0; i < kSamplesPerFrame; i += 2) {
            int pair = static_cast<int>(bits >> (W * (kSamplesPerFrame - 2 - i))) & ((1 << (2 * W)) - 1);
            const CodeEffect& first = tables.effects[(index << W) | (pair >> W)];
            const CodeEffect& second = tables.effects[(first.nextIndex << W) | (pair & kCodeMask)];
            predictor.add(first.firstHalf);
            predictor.add(first.secondHalf);
            samples[i] = predictor.value();
            predictor.add(second.firstHalf);
            predictor.add(second.secondHalf);
            samples[i + 1] = predictor.value();
            const PairMove& move = tables.pairMoves[pair];
            index += move.move;
            index = index < move.low ? move.low : index;
            index = index > move.high ? move.high : index;
        }
    }
    state.predictor = predictor.value();
    state.index = static_cast<int8_t>(index);
}

template <class Predictor>
inline void decodeFrameByFrame(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                               AdpcmState& state) {
    if (codeWidth == 3) decodeFramesOfWidth<3, Predictor>(kFrameTables3, frames, frameCount, samples, state);
    else if (codeWidth == 4) decodeFramesOfWidth<4, Predictor>(kFrameTables4, frames, frameCount, samples, state);
    else decodeFramesOfWidth<5, Predictor>(kFrameTables5, frames, frameCount, samples, state);
}

}  // namespace
}  // namespace tovrik
