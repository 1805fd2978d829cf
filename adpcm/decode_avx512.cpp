// The AVX-512 kernel (F, BW and VBMI): the segment algorithm of
// segment_kernel.h in 64 byte lanes, four 128-bit parts. This file alone
// is built with the AVX-512 flags (CMakeLists.txt); decodeFrames runs it
// only on a processor that has them (cpu_features.cpp).
//
// VBMI's two-register byte permute looks up all 128 offset indices at
// once, so each step's low and high bytes take one instruction each.
#include "adpcm/kernels.h"

#ifdef TOVRIK_AVX512_KERNEL
#if !defined(__AVX512F__) || !defined(__AVX512BW__) || !defined(__AVX512VBMI__)
#error "decode_avx512.cpp is built with -mavx512f -mavx512bw -mavx512vbmi (CMakeLists.txt)"
#endif
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 takes the deliberately undefined first operand inside its own
// AVX-512 intrinsics for a use of an uninitialised value.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include "adpcm/frame_by_frame.h"
#include "adpcm/segment_kernel.h"
#include "adpcm/x86_shared.h"

namespace tovrik {
namespace {

// The operations SegmentKernel<Avx512> is built from, over 64 byte or 32 16-bit lanes; with
// kScalarDifferences false, steps come from lookUpSteps, where the WebAssembly kernel instead
// makes scalar loads of whole differences.
struct Avx512 {
    static constexpr int kLanes = 64;
    static constexpr bool kScalarDifferences = false;
    using Vec = __m512i;

    static TOVRIK_INLINE Vec load(const void* at) { return _mm512_loadu_si512(at); }
    static TOVRIK_INLINE void store(void* at, Vec v) { _mm512_storeu_si512(at, v); }
    static TOVRIK_INLINE __m128i load128(const uint8_t* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }
    // Joins four separate 16-byte loads into one register, at[0] in the lowest 128-bit part; each
    // pointer needs 16 readable bytes.
    static TOVRIK_INLINE Vec loadParts(const uint8_t* const at[4]) {
        Vec v = _mm512_castsi128_si512(load128(at[0]));
        v = _mm512_inserti32x4(v, load128(at[1]), 1);
        v = _mm512_inserti32x4(v, load128(at[2]), 2);
        return _mm512_inserti32x4(v, load128(at[3]), 3);
    }
    // Writes the 128-bit part numbered which as eight 16-bit samples, 0 being the lowest and any
    // value past 2 giving part 3; the extract takes its part as an immediate, hence the chain of
    // cases.
    static TOVRIK_INLINE void storePart(int16_t* at, Vec v, size_t which) {
        __m128i part = which == 0   ? _mm512_castsi512_si128(v)
                      : which == 1 ? _mm512_extracti32x4_epi32(v, 1)
                      : which == 2 ? _mm512_extracti32x4_epi32(v, 2)
                                    : _mm512_extracti32x4_epi32(v, 3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), part);
    }
    // The pattern is repeated in all four 128-bit parts, since shuffleBytes looks up within each
    // part on its own.
    static TOVRIK_INLINE Vec loadPattern(const Pattern& p) { return _mm512_broadcast_i32x4(load128(p.b)); }
    static TOVRIK_INLINE Vec splat8(int value) { return _mm512_set1_epi8(static_cast<char>(value)); }
    static TOVRIK_INLINE Vec splat16(int value) { return _mm512_set1_epi16(static_cast<short>(value)); }

    static TOVRIK_INLINE Vec add8(Vec a, Vec b) { return _mm512_add_epi8(a, b); }
    static TOVRIK_INLINE Vec sub8(Vec a, Vec b) { return _mm512_sub_epi8(a, b); }
    static TOVRIK_INLINE Vec addSat8(Vec a, Vec b) { return _mm512_adds_epi8(a, b); }
    static TOVRIK_INLINE Vec max8(Vec a, Vec b) { return _mm512_max_epi8(a, b); }
    static TOVRIK_INLINE Vec add16(Vec a, Vec b) { return _mm512_add_epi16(a, b); }
    static TOVRIK_INLINE Vec sub16(Vec a, Vec b) { return _mm512_sub_epi16(a, b); }
    static TOVRIK_INLINE Vec mul16(Vec a, Vec b) { return _mm512_mullo_epi16(a, b); }
    // Unsigned saturation: results stop at 0 and 65535 instead of wrapping.
    static TOVRIK_INLINE Vec addSatU16(Vec a, Vec b) { return _mm512_adds_epu16(a, b); }
    static TOVRIK_INLINE Vec subSatU16(Vec a, Vec b) { return _mm512_subs_epu16(a, b); }
    template <int N>
    static TOVRIK_INLINE Vec shiftRight16(Vec v) { return _mm512_srli_epi16(v, N); }
    template <int N>
    static TOVRIK_INLINE Vec keepWhereBit(Vec value, Vec code16) {
        // The test sets a mask bit for each 16-bit lane whose code has bit N set, and the
        // zero-masked move keeps value there and clears the rest; for N = 2, a code of 5 keeps its
        // lane and a code of 3 gives 0.
        return _mm512_maskz_mov_epi16(_mm512_test_epi16_mask(code16, splat16(1 << N)), value);
    }
    static TOVRIK_INLINE Vec bitAnd(Vec a, Vec b) { return _mm512_and_si512(a, b); }
    static TOVRIK_INLINE Vec bitOr(Vec a, Vec b) { return _mm512_or_si512(a, b); }
    static TOVRIK_INLINE Vec bitXor(Vec a, Vec b) { return _mm512_xor_si512(a, b); }

    // The look-up stays within each 128-bit part, and a pattern byte with its top bit set gives 0.
    static TOVRIK_INLINE Vec shuffleBytes(Vec table, Vec pattern) { return _mm512_shuffle_epi8(table, pattern); }
    // Signed 16-bit lanes become unsigned bytes, clipped to 0..255, with a's and b's bytes side by
    // side within each 128-bit part.
    static TOVRIK_INLINE Vec narrow16(Vec a, Vec b) { return _mm512_packus_epi16(a, b); }
    static TOVRIK_INLINE Vec interleaveLow8(Vec a, Vec b) { return _mm512_unpacklo_epi8(a, b); }
    static TOVRIK_INLINE Vec interleaveHigh8(Vec a, Vec b) { return _mm512_unpackhi_epi8(a, b); }
    static TOVRIK_INLINE Vec interleaveLow16(Vec a, Vec b) { return _mm512_unpacklo_epi16(a, b); }
    static TOVRIK_INLINE Vec interleaveHigh16(Vec a, Vec b) { return _mm512_unpackhi_epi16(a, b); }
    static TOVRIK_INLINE Vec interleaveLow32(Vec a, Vec b) { return _mm512_unpacklo_epi32(a, b); }
    static TOVRIK_INLINE Vec interleaveHigh32(Vec a, Vec b) { return _mm512_unpackhi_epi32(a, b); }
    static TOVRIK_INLINE Vec interleaveLow64(Vec a, Vec b) { return _mm512_unpacklo_epi64(a, b); }
    static TOVRIK_INLINE Vec interleaveHigh64(Vec a, Vec b) { return _mm512_unpackhi_epi64(a, b); }

    // The 128 offset indices' step bytes, two registers each.
    struct StepTables {
        // Index 0..63 is in element 0, 64..127 in element 1.
        Vec low[2], high[2];
    };
    // kStepBytes.low and .high are 128 bytes each, so two 64-byte loads cover each table.
    static TOVRIK_INLINE StepTables stepTables() {
        return StepTables{{load(kStepBytes.low), load(kStepBytes.low + 64)},
                          {load(kStepBytes.high), load(kStepBytes.high + 64)}};
    }
    // The permute takes the low 7 bits of each index byte: 0..63 picks from the first register,
    // 64..127 from the second, so offset index 100 gives byte 36 of tables.low[1].
    static TOVRIK_INLINE void lookUpSteps(const StepTables& tables, Vec index, Vec& low, Vec& high) {
        low = _mm512_permutex2var_epi8(tables.low[0], index, tables.low[1]);
        high = _mm512_permutex2var_epi8(tables.high[0], index, tables.high[1]);
    }
};

}  // namespace

// decodeFrames reaches this only through the registry row guarded by processorRunsAvx512Vbmi;
// state is read and moved on as with any kernel.
void decodeFramesAvx512(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                        AdpcmState& state) {
    SegmentKernel<Avx512>::decode(codeWidth, frames, frameCount, samples, state,
                                  decodeFrameByFrame<LanePredictor>);
}

}  // namespace tovrik
#endif
