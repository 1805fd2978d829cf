// The frame-by-frame decoders (portable and SSE2) and the choice of kernel
// at start-up (decode_avx512.cpp and decode_simd128.cpp hold the vector
// kernels). Two serial chains limit the speed of ADPCM decoding: the step
// index, which each code moves, and the predictor, which each code moves
// and clamps. Both are shortened here with tables worked out once, at
// compile time; the plain code-by-code decoder in reference.cpp is the
// yardstick the tests hold these to.
#include <array>
#include <atomic>

#include "adpcm/kernels.h"

#ifdef TOVRIK_SSE2_KERNEL
#include <emmintrin.h>
#endif

namespace tovrik {
namespace {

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
struct Tables {
    std::array<CodeEffect, kStepCount << W> effects{};
    std::array<PairMove, 1 << (2 * W)> pairMoves{};
};

template <int W>
constexpr Tables<W> makeTables() {
    Tables<W> tables{};
    constexpr int kMagnitudeMask = (1 << (W - 1)) - 1;
    for (int index = 0; index < kStepCount; ++index) {
        for (int code = 0; code < (1 << W); ++code) {
            int diff = codeDifference(W, kStepTable[index], code & kMagnitudeMask);
            if (code >> (W - 1)) diff = -diff;
            int next = clampIndex(index + indexAdjustTable(W)[code]);
            tables.effects[(index << W) | code] =
                CodeEffect{static_cast<int16_t>(diff / 2), static_cast<int16_t>(diff - diff / 2), next};
        }
    }
    for (int pair = 0; pair < (1 << (2 * W)); ++pair) {
        int first = indexAdjustTable(W)[pair >> W];
        int second = indexAdjustTable(W)[pair & ((1 << W) - 1)];
        int low = clampIndex(clampIndex(0 + first) + second);
        int high = clampIndex(clampIndex(kStepCount - 1 + first) + second);
        tables.pairMoves[pair] = PairMove{static_cast<int8_t>(first + second),
                                          static_cast<int8_t>(low), static_cast<int8_t>(high)};
    }
    return tables;
}

constexpr Tables<3> kTables3 = makeTables<3>();
constexpr Tables<4> kTables4 = makeTables<4>();
constexpr Tables<5> kTables5 = makeTables<5>();

#ifdef TOVRIK_SSE2_KERNEL
// The predictor lives in the low 16-bit lane of a vector register, where
// saturating addition is one instruction.
struct LanePredictor {
    __m128i lane;
    explicit LanePredictor(int16_t value) : lane(_mm_cvtsi32_si128(static_cast<uint16_t>(value))) {}
    int16_t value() const { return static_cast<int16_t>(_mm_cvtsi128_si32(lane)); }
    void add(int16_t half) { lane = _mm_adds_epi16(lane, _mm_cvtsi32_si128(static_cast<uint16_t>(half))); }
};
#endif

struct PlainPredictor {
    int32_t sample;
    explicit PlainPredictor(int16_t value) : sample(value) {}
    int16_t value() const { return static_cast<int16_t>(sample); }
    void add(int16_t half) {
        int32_t sum = sample + half;
        sample = sum > 32767 ? 32767 : (sum < -32768 ? -32768 : sum);
    }
};

template <class Predictor>
inline int16_t apply(const CodeEffect& effect, Predictor& predictor) {
    predictor.add(effect.firstHalf);
    predictor.add(effect.secondHalf);
    return predictor.value();
}

template <int W, class Predictor>
void decodeFramesOfWidth(const Tables<W>& tables, const uint8_t* frames, size_t frameCount,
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
            samples[i] = apply(first, predictor);
            samples[i + 1] = apply(second, predictor);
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
void decodeFramesWith(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                      AdpcmState& state) {
    if (codeWidth == 3) decodeFramesOfWidth<3, Predictor>(kTables3, frames, frameCount, samples, state);
    else if (codeWidth == 4) decodeFramesOfWidth<4, Predictor>(kTables4, frames, frameCount, samples, state);
    else decodeFramesOfWidth<5, Predictor>(kTables5, frames, frameCount, samples, state);
}

}  // namespace

void decodeFramesPortable(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                          AdpcmState& state) {
    decodeFramesWith<PlainPredictor>(codeWidth, frames, frameCount, samples, state);
}

#ifdef TOVRIK_SSE2_KERNEL
void decodeFramesSse2(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                      AdpcmState& state) {
    decodeFramesWith<LanePredictor>(codeWidth, frames, frameCount, samples, state);
}
#endif

// Which kernel decodeFrames runs: the fastest one the processor supports,
// chosen once, at start-up. Callers never see the choice.
namespace {

FramesDecoder decoderOf(DecoderKernel kernel) {
    switch (kernel) {
#ifdef TOVRIK_AVX512_KERNEL
        case DecoderKernel::Avx512: return &decodeFramesAvx512;
#endif
#ifdef TOVRIK_SIMD128_KERNEL
        case DecoderKernel::Simd128: return &decodeFramesSimd128;
#endif
#ifdef TOVRIK_SSE2_KERNEL
        case DecoderKernel::Sse2: return &decodeFramesSse2;
#endif
        case DecoderKernel::Portable: return &decodeFramesPortable;
        default: return nullptr;
    }
}

// Set during static initialisation, before main; changed only by useKernel.
// Atomic, so a test or benchmark switching kernels while another thread
// decodes is never a data race; relaxed, since each kernel stands alone
// (its tables are constants) and nothing else is published with it.
std::atomic<FramesDecoder> chosenDecoder{decoderOf(bestKernel())};

}  // namespace

const char* kernelName(DecoderKernel kernel) {
    switch (kernel) {
        case DecoderKernel::Portable: return "portable";
        case DecoderKernel::Sse2: return "sse2";
        case DecoderKernel::Avx512: return "avx512";
        case DecoderKernel::Simd128: return "simd128";
    }
    return "?";
}

bool kernelSupported(DecoderKernel kernel) {
    if (decoderOf(kernel) == nullptr) return false;
#ifdef TOVRIK_AVX512_KERNEL
    if (kernel == DecoderKernel::Avx512) return processorRunsAvx512Vbmi();
#endif
    return true;
}

DecoderKernel bestKernel() {
    if (kernelSupported(DecoderKernel::Avx512)) return DecoderKernel::Avx512;
    if (kernelSupported(DecoderKernel::Simd128)) return DecoderKernel::Simd128;
    if (kernelSupported(DecoderKernel::Sse2)) return DecoderKernel::Sse2;
    return DecoderKernel::Portable;
}

void useKernel(DecoderKernel kernel) {
    if (kernelSupported(kernel)) chosenDecoder.store(decoderOf(kernel), std::memory_order_relaxed);
}

void decodeFrames(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                  AdpcmState& state) {
    chosenDecoder.load(std::memory_order_relaxed)(codeWidth, frames, frameCount, samples, state);
}

void decodeFrame(int codeWidth, const uint8_t* frame, int16_t* samples, AdpcmState& state) {
    chosenDecoder.load(std::memory_order_relaxed)(codeWidth, frame, 1, samples, state);
}

}  // namespace tovrik
