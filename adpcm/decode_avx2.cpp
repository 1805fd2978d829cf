// The AVX2 kernel: the segment algorithm of segment_kernel.h in 32 byte
// lanes, two 128-bit parts. This file alone is built with -mavx2
// (CMakeLists.txt); decodeFrames runs it only on a processor that has AVX2
// (cpu_features.cpp).
//
// AVX2's byte shuffle looks up 16 entries within each 128-bit half, so the
// 89 steps are looked up 16 at a time (lookUpSteps).
#include "adpcm/kernels.h"

#ifdef TOVRIK_AVX2_KERNEL
#ifndef __AVX2__
#error "decode_avx2.cpp is built with -mavx2 (CMakeLists.txt)"
#endif
#include <immintrin.h>

#include "adpcm/frame_by_frame.h"
#include "adpcm/segment_kernel.h"
#include "adpcm/x86_shared.h"

namespace tovrik {
namespace {

// The step look-up's tables, made when compiled (see Avx2::lookUpSteps).
constexpr Pattern xorWithChunkBelow(const uint8_t (&bytes)[128], int chunk) {
    Pattern p = stepChunk(bytes, chunk), below = stepChunk(bytes, chunk - 1);
    for (int i = 0; i < 16; ++i) p.b[i] ^= below.b[i];
    return p;
}
constexpr bool isZero(const Pattern& p) {
    int bits = 0;
    for (int i = 0; i < 16; ++i) bits |= p.b[i];
    return bits == 0;
}
struct ChunkPatterns {
    Pattern low[kStepChunks], high[kStepChunks];
};
constexpr ChunkPatterns chunkPatterns() {
    ChunkPatterns p{};
    for (int c = 0; c < kStepChunks; ++c) {
        p.low[c] = xorWithChunkBelow(kStepBytes.low, kFirstStepChunk + c);
        p.high[c] = xorWithChunkBelow(kStepBytes.high, kFirstStepChunk + c);
    }
    return p;
}
inline constexpr ChunkPatterns kChunkPatterns = chunkPatterns();
constexpr int firstHighChunk() {
    int c = 0;
    while (isZero(kChunkPatterns.high[c])) ++c;
    return c;
}
inline constexpr int kFirstHighChunk = firstHighChunk();
static_assert(kFirstHighChunk > 0, "the look-up starts the high bytes from a chunk past the first");

struct Avx2 {
    static constexpr int kLanes = 32;
    static constexpr bool kScalarDifferences = false;
    using Vec = __m256i;

    static TOVRIK_INLINE Vec load(const void* at) { return _mm256_loadu_si256(static_cast<const __m256i*>(at)); }
    static TOVRIK_INLINE void store(void* at, Vec v) { _mm256_storeu_si256(static_cast<__m256i*>(at), v); }
    static TOVRIK_INLINE Vec loadParts(const uint8_t* const at[2]) {
        __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at[0]));
        __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at[1]));
        return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    }
    static TOVRIK_INLINE void storePart(int16_t* at, Vec v, size_t which) {
        __m128i part = which == 0 ? _mm256_castsi256_si128(v) : _mm256_extracti128_si256(v, 1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), part);
    }
    static TOVRIK_INLINE Vec loadPattern(const Pattern& p) {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p.b)));
    }
    static TOVRIK_INLINE Vec splat8(int value) { return _mm256_set1_epi8(static_cast<char>(value)); }
    static TOVRIK_INLINE Vec splat16(int value) { return _mm256_set1_epi16(static_cast<short>(value)); }

    static TOVRIK_INLINE Vec add8(Vec a, Vec b) { return _mm256_add_epi8(a, b); }
    static TOVRIK_INLINE Vec sub8(Vec a, Vec b) { return _mm256_sub_epi8(a, b); }
    static TOVRIK_INLINE Vec addSat8(Vec a, Vec b) { return _mm256_adds_epi8(a, b); }
    static TOVRIK_INLINE Vec max8(Vec a, Vec b) { return _mm256_max_epi8(a, b); }
    static TOVRIK_INLINE Vec add16(Vec a, Vec b) { return _mm256_add_epi16(a, b); }
    static TOVRIK_INLINE Vec sub16(Vec a, Vec b) { return _mm256_sub_epi16(a, b); }
    static TOVRIK_INLINE Vec mul16(Vec a, Vec b) { return _mm256_mullo_epi16(a, b); }
    static TOVRIK_INLINE Vec addSatU16(Vec a, Vec b) { return _mm256_adds_epu16(a, b); }
    static TOVRIK_INLINE Vec subSatU16(Vec a, Vec b) { return _mm256_subs_epu16(a, b); }
    template <int N>
    static TOVRIK_INLINE Vec shiftRight16(Vec v) { return _mm256_srli_epi16(v, N); }
    // The sign instruction keeps a lane where the other operand is
    // positive and clears it where that is 0: two instructions, where a
    // blend with zero takes three (shift, compare, and).
    template <int N>
    static TOVRIK_INLINE Vec keepWhereBit(Vec value, Vec code16) {
        return _mm256_sign_epi16(value, bitAnd(code16, splat16(1 << N)));
    }
    static TOVRIK_INLINE Vec bitAnd(Vec a, Vec b) { return _mm256_and_si256(a, b); }
    static TOVRIK_INLINE Vec bitOr(Vec a, Vec b) { return _mm256_or_si256(a, b); }
    static TOVRIK_INLINE Vec bitXor(Vec a, Vec b) { return _mm256_xor_si256(a, b); }

    static TOVRIK_INLINE Vec shuffleBytes(Vec table, Vec pattern) { return _mm256_shuffle_epi8(table, pattern); }
    static TOVRIK_INLINE Vec narrow16(Vec a, Vec b) { return _mm256_packus_epi16(a, b); }
    static TOVRIK_INLINE Vec interleaveLow8(Vec a, Vec b) { return _mm256_unpacklo_epi8(a, b); }
    static TOVRIK_INLINE Vec interleaveHigh8(Vec a, Vec b) { return _mm256_unpackhi_epi8(a, b); }
    static TOVRIK_INLINE Vec interleaveLow16(Vec a, Vec b) { return _mm256_unpacklo_epi16(a, b); }
    static TOVRIK_INLINE Vec interleaveHigh16(Vec a, Vec b) { return _mm256_unpackhi_epi16(a, b); }
    static TOVRIK_INLINE Vec interleaveLow32(Vec a, Vec b) { return _mm256_unpacklo_epi32(a, b); }
    static TOVRIK_INLINE Vec interleaveHigh32(Vec a, Vec b) { return _mm256_unpackhi_epi32(a, b); }
    static TOVRIK_INLINE Vec interleaveLow64(Vec a, Vec b) { return _mm256_unpacklo_epi64(a, b); }
    static TOVRIK_INLINE Vec interleaveHigh64(Vec a, Vec b) { return _mm256_unpackhi_epi64(a, b); }

    // The steps by chunks of 16 offset indices (39..127: chunks 2..7).
    // Every chunk at or below an index's own gives its entry there (the
    // index less the chunk's start is 0..127, whose low 4 bits the shuffle
    // takes), every chunk above gives 0 (the difference is negative: top
    // bit set). So each chunk's table holds its steps XORed with the chunk
    // below's, and the XOR of all that a lane gets is its step. The high
    // bytes are 0 below step 256, so their first chunks give nothing and
    // are left out: 10 shuffles a row instead of 12.
    struct StepTables {
        Vec low[kStepChunks], high[kStepChunks];
    };
    static TOVRIK_INLINE StepTables stepTables() {
        StepTables tables{};
        for (int c = 0; c < kStepChunks; ++c) {
            tables.low[c] = loadPattern(kChunkPatterns.low[c]);
            tables.high[c] = loadPattern(kChunkPatterns.high[c]);
        }
        return tables;
    }
    static TOVRIK_INLINE void lookUpSteps(const StepTables& tables, Vec index, Vec& low, Vec& high) {
        low = _mm256_shuffle_epi8(tables.low[0], index);  // every index is past this chunk's start
        for (int c = 1; c < kStepChunks; ++c) {
            Vec within = sub8(index, splat8(16 * (kFirstStepChunk + c)));
            low = bitXor(low, _mm256_shuffle_epi8(tables.low[c], within));
            Vec part = _mm256_shuffle_epi8(tables.high[c], within);
            if (c == kFirstHighChunk) high = part;
            else if (c > kFirstHighChunk) high = bitXor(high, part);
        }
    }
};

}  // namespace

void decodeFramesAvx2(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                      AdpcmState& state) {
    SegmentKernel<Avx2>::decode(codeWidth, frames, frameCount, samples, state, decodeFrameByFrame<LanePredictor>);
}

}  // namespace tovrik
#endif
