// The vector kernel (AVX-512 F, BW and VBMI): a block of frames is cut into
// 64 segments of consecutive frames, decoded side by side, one per byte
// lane (or 16-bit lane, two registers of 32), in five steps:
//   1. unpack the codes and compose each segment's index map;
//   2. a short serial pass gives each segment its starting index;
//   3. run every segment's index chain, look up the steps, form the
//      differences and compose each segment's predictor map;
//   4. a short serial pass gives each segment its starting predictor;
//   5. run the predictor chains and put the samples back in order.
//
// Why segments can start before the segment ahead of them has ended: both
// serial chains of ADPCM are clamped additions. The index after a code is
// min(max(index + move, 0), 88); the predictor is min(max(predictor + diff,
// -32768), 32767). A clamped addition f(x) = min(max(x + a, lo), hi) followed
// by g(x) = min(max(x + b, lo'), hi') is again one:
//     g(f(x)) = min(max(x + a + b, g(lo)), g(hi)),
// so a segment's whole effect on a chain is three numbers, composed code by
// code without knowing where the chain enters: the sum of the moves, and
// where the lowest and the highest possible entry end up (steps 1 and 3).
// The serial passes (steps 2 and 4) then carry the state through 64 maps
// instead of thousands of codes.
//
// The sum may wrap in 8 or 16 bits: a map is applied as
// min(max(x, lo - a), hi - a) + a, all modulo 2^8 or 2^16. Once lo and hi
// have met, the map is constant and the wrapped a cancels out; before that,
// lo - a and hi - a are the true entry points at which the clamps begin,
// inside the chain's range, so the wrapped arithmetic gives the true result.
//
// Each chain keeps its value offset so that one clamp is free. The index
// is kept as index + 39, 39..127 in a signed byte: the upper clamp is the
// saturation of a signed byte addition, the lower one is a max. The
// predictor is kept as predictor + 32768, an unsigned 16-bit value: adding
// then clamping is one unsigned saturating addition, or subtraction for a
// code with its sign bit set (differences reach 63483, which fits).
//
// Segments hold at most 32 frames: the scratch memory of a block (codes and
// differences, 48 KiB) stays near the core, and rows of output are never
// exactly 1 KiB apart (that many rows at that spacing clash in the cache).
#include "adpcm/kernels.h"
#include "adpcm/segment_chain.h"

#ifdef TOVRIK_AVX512_KERNEL
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 takes the deliberately undefined first operand inside its own
// AVX-512 intrinsics for a use of an uninitialised value.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <array>
#include <cstring>

#define TOVRIK_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#define TOVRIK_AVX512_INLINE TOVRIK_AVX512_TARGET __attribute__((always_inline)) inline

namespace tovrik {
namespace {

constexpr int kLanes = 64;
constexpr int kMaxSegmentFrames = 32;
constexpr int kMaxSegmentCodes = kMaxSegmentFrames * kSamplesPerFrame;
// Fewer frames per segment than this and the present decoder is as fast;
// it also means only the last segment's frames can end within 8 bytes of
// the block's end (frames are gathered 8 bytes at a time).
constexpr size_t kMinSegmentFrames = 2;
constexpr int kIndexOffset = 127 - (kStepCount - 1);  // index 0..88 kept as 39..127
constexpr uint16_t kPredictorOffset = 0x8000;          // predictor kept as predictor + 32768

using Bytes64 = std::array<uint8_t, 64>;

// Step tables for a byte permute over two registers (128 entries), indexed
// by the offset index: the low and the high bytes of each step.
constexpr Bytes64 stepBytes(int half, int shift) {
    Bytes64 bytes{};
    for (int i = 0; i < 64; ++i) {
        int index = half * 64 + i - kIndexOffset;
        bytes[i] = index < 0 ? 0 : static_cast<uint8_t>(kStepTable[index] >> shift);
    }
    return bytes;
}
constexpr Bytes64 kStepLow[2] = {stepBytes(0, 0), stepBytes(1, 0)};
constexpr Bytes64 kStepHigh[2] = {stepBytes(0, 8), stepBytes(1, 8)};

// Interleaves low and high step bytes into 16-bit steps: lanes 0-31, 32-63.
constexpr Bytes64 interleave(size_t half) {
    Bytes64 bytes{};
    for (size_t w = 0; w < 32; ++w) {
        bytes[2 * w] = static_cast<uint8_t>(32 * half + w);
        bytes[2 * w + 1] = static_cast<uint8_t>(64 + 32 * half + w);
    }
    return bytes;
}
constexpr Bytes64 kInterleave[2] = {interleave(0), interleave(1)};

constexpr Bytes64 indexMoves(int width) {
    Bytes64 bytes{};
    for (int code = 0; code < 64; ++code) bytes[code] = static_cast<uint8_t>(indexAdjustTable(width)[code % (1 << width)]);
    return bytes;
}
constexpr Bytes64 kIndexMoves[3] = {indexMoves(3), indexMoves(4), indexMoves(5)};

// A frame gathered into a 64-bit lane has its first byte lowest; reversed,
// its codes lie in bit order, code k at bits 64 - W(k+1) and up, where one
// multishift takes them all.
constexpr Bytes64 kReverseBytes = [] {
    Bytes64 bytes{};
    for (int i = 0; i < 64; ++i) bytes[i] = static_cast<uint8_t>((i & ~7 & 15) + 7 - (i & 7));
    return bytes;
}();
constexpr Bytes64 codeShifts(int width) {
    Bytes64 bytes{};
    for (int i = 0; i < 64; ++i) bytes[i] = static_cast<uint8_t>(64 - width * (i % 8 + 1));
    return bytes;
}
constexpr Bytes64 kCodeShifts[3] = {codeShifts(3), codeShifts(4), codeShifts(5)};

// Three rounds of two-register byte permutes turn eight registers of
// (lane, code) into eight of (code k: lanes 0-63). After round 1, register
// (p, h) holds codes 4h..4h+3 of lanes 16p..16p+15; after round 2,
// register (q, h, g) holds codes 4h+2g, 4h+2g+1 of lanes 32q..32q+31.
constexpr Bytes64 transposeRound(int round, int half) {
    Bytes64 bytes{};
    for (int b = 0; b < 64; ++b) {
        int value = 0;
        if (round == 1) {
            int code = b / 16, lane = b % 16;
            value = (lane >= 8 ? 64 : 0) + 8 * (lane % 8) + 4 * half + code;
        } else if (round == 2) {
            int code = b / 32, lane = b % 32;
            value = (lane >= 16 ? 64 : 0) + 16 * (2 * half + code) + lane % 16;
        } else {
            value = (b >= 32 ? 64 : 0) + 32 * half + b % 32;
        }
        bytes[b] = static_cast<uint8_t>(value);
    }
    return bytes;
}
constexpr Bytes64 kTranspose[3][2] = {{transposeRound(1, 0), transposeRound(1, 1)},
                                      {transposeRound(2, 0), transposeRound(2, 1)},
                                      {transposeRound(3, 0), transposeRound(3, 1)}};

TOVRIK_AVX512_INLINE __m512i load(const Bytes64& bytes) { return _mm512_loadu_si512(bytes.data()); }

// Where a block's 64 segments lie: segment l starts at frame firstFrame[l];
// every segment has fullSteps frames, the first longSegments one more.
struct Block {
    const uint8_t* frames;
    int16_t* samples;
    size_t frameCount;
    int fullSteps;
    int longSegments;
    alignas(64) int64_t firstByte[kLanes];
    size_t firstFrame[kLanes];
};

// A block's scratch memory, written and read in order of time: row t holds
// code t of every segment, and the size of its difference. Rows are aligned
// to cache lines for speed, but read and written with unaligned loads and
// stores all the same: GCC for 64-bit Windows does not always keep stack
// objects as aligned as they ask.
struct Scratch {
    alignas(64) uint8_t codes[kMaxSegmentCodes][kLanes];
    alignas(64) uint16_t diffs[kMaxSegmentCodes][kLanes];
    alignas(64) uint8_t startIndex[kLanes];
    alignas(64) uint16_t startPredictor[kLanes];
};

// Per lane, a clamped addition min(max(x + move, low), high).
struct IndexMaps {
    __m512i move, low, high;
};
struct PredictorMaps {
    __m512i move[2], low[2], high[2];  // lanes 0-31, 32-63
};

Block layOutBlock(int width, const uint8_t* frames, size_t frameCount, int16_t* samples) {
    Block block{};
    block.frames = frames;
    block.samples = samples;
    block.frameCount = frameCount;
    block.fullSteps = static_cast<int>(frameCount / kLanes);
    block.longSegments = static_cast<int>(frameCount % kLanes);
    for (int l = 0; l < kLanes; ++l) {
        block.firstFrame[l] = static_cast<size_t>(l) * block.fullSteps + (l < block.longSegments ? l : block.longSegments);
        block.firstByte[l] = static_cast<int64_t>(block.firstFrame[l]) * width;
    }
    return block;
}

// Every step but the last runs all lanes; the last, if some segments are
// one frame longer, only theirs. A mask that is all ones is known at
// compile time, so the full steps pay nothing for masking.
constexpr __mmask64 kAllLanes = ~__mmask64{0};
__mmask64 longSegmentLanes(const Block& block) { return (__mmask64{1} << block.longSegments) - 1; }

// Frame `step` of every segment, read 8 bytes at a time, cut into its
// eight codes: code k of every lane in codes[k].
template <int W>
TOVRIK_AVX512_INLINE void unpackFrameCodes(const Block& block, int step, __mmask64 active, __m512i codes[8]) {
    const uint8_t* base = block.frames + static_cast<size_t>(step) * W;
    // The last segment's last frames may end within 8 bytes of the block's
    // end, where reading must stop: that lane is copied byte by byte.
    bool lastNearEnd = ((active >> 63) & 1) != 0 &&
                       (block.firstFrame[kLanes - 1] + step) * W + 8 > block.frameCount * W;
    __m512i rows[8];
    for (size_t j = 0; j < 8; ++j) {
        auto lanes = static_cast<__mmask8>(active >> (8 * j));
        if (j == 7 && lastNearEnd) lanes &= 0x7F;
        rows[j] = _mm512_mask_i64gather_epi64(_mm512_setzero_si512(), lanes, _mm512_loadu_si512(block.firstByte + 8 * j),
                                              base, 1);
    }
    if (lastNearEnd) {
        uint64_t frame = 0;
        std::memcpy(&frame, base + block.firstByte[kLanes - 1], W);
        rows[7] = _mm512_mask_set1_epi64(rows[7], 0x80, static_cast<long long>(frame));
    }
    const __m512i codeMask = _mm512_set1_epi8((1 << W) - 1);
    for (int j = 0; j < 8; ++j) {
        __m512i bits = _mm512_shuffle_epi8(rows[j], load(kReverseBytes));
        rows[j] = _mm512_and_si512(_mm512_multishift_epi64_epi8(load(kCodeShifts[W - 3]), bits), codeMask);
    }
    __m512i round1[4][2], round2[2][2][2];
    for (size_t p = 0; p < 4; ++p) {
        for (size_t h = 0; h < 2; ++h) {
            round1[p][h] = _mm512_permutex2var_epi8(rows[2 * p], load(kTranspose[0][h]), rows[2 * p + 1]);
        }
    }
    for (size_t q = 0; q < 2; ++q) {
        for (size_t h = 0; h < 2; ++h) {
            for (size_t g = 0; g < 2; ++g) {
                round2[q][h][g] = _mm512_permutex2var_epi8(round1[2 * q][h], load(kTranspose[1][g]), round1[2 * q + 1][h]);
            }
        }
    }
    for (int h = 0; h < 2; ++h) {
        for (int g = 0; g < 2; ++g) {
            for (int e = 0; e < 2; ++e) {
                codes[4 * h + 2 * g + e] = _mm512_permutex2var_epi8(round2[0][h][g], load(kTranspose[2][e]), round2[1][h][g]);
            }
        }
    }
}

TOVRIK_AVX512_INLINE void composeIndexMove(IndexMaps& maps, __m512i move, __mmask64 active) {
    const __m512i floor = _mm512_set1_epi8(kIndexOffset);
    maps.move = _mm512_mask_add_epi8(maps.move, active, maps.move, move);
    maps.low = _mm512_mask_max_epi8(maps.low, active, _mm512_adds_epi8(maps.low, move), floor);
    maps.high = _mm512_mask_max_epi8(maps.high, active, _mm512_adds_epi8(maps.high, move), floor);
}

template <int W>
TOVRIK_AVX512_INLINE void unpackStep(const Block& block, Scratch& scratch, IndexMaps& maps, int step,
                                     __mmask64 active) {
    __m512i codes[8];
    unpackFrameCodes<W>(block, step, active, codes);
    for (int k = 0; k < 8; ++k) {
        _mm512_storeu_si512(scratch.codes[step * 8 + k], codes[k]);
        composeIndexMove(maps, _mm512_permutexvar_epi8(codes[k], load(kIndexMoves[W - 3])), active);
    }
}

// Step 1: unpacks every code into the scratch rows; composes each
// segment's index map.
template <int W>
TOVRIK_AVX512_INLINE IndexMaps unpackCodesAndComposeIndexMaps(const Block& block, Scratch& scratch) {
    IndexMaps maps{_mm512_setzero_si512(), _mm512_set1_epi8(kIndexOffset), _mm512_set1_epi8(127)};
    for (int step = 0; step < block.fullSteps; ++step) unpackStep<W>(block, scratch, maps, step, kAllLanes);
    if (block.longSegments > 0) unpackStep<W>(block, scratch, maps, block.fullSteps, longSegmentLanes(block));
    return maps;
}

// Step 2: carries the index through the segments' maps in order.
TOVRIK_AVX512_INLINE void findStartIndices(const IndexMaps& maps, Scratch& scratch, AdpcmState& state) {
    alignas(64) uint8_t move[kLanes], from[kLanes], to[kLanes];
    _mm512_storeu_si512(move, maps.move);
    _mm512_storeu_si512(from, _mm512_sub_epi8(maps.low, maps.move));
    _mm512_storeu_si512(to, _mm512_sub_epi8(maps.high, maps.move));
    auto index = static_cast<uint8_t>(state.index + kIndexOffset);
    index = carryThroughSegments(index, move, from, to, scratch.startIndex);
    state.index = static_cast<int8_t>(index - kIndexOffset);
}

// A code's difference: step>>(W-1), plus step>>j for each set magnitude
// bit, the highest having j = 0 (each copy shifted on its own).
template <int W>
TOVRIK_AVX512_INLINE __m512i difference(__m512i step, const __mmask32 magnitudeBits[W - 1]) {
    __m512i diff = _mm512_srli_epi16(step, W - 1);
    diff = _mm512_mask_add_epi16(diff, magnitudeBits[0], diff, step);
    for (int j = 1; j < W - 1; ++j) {
        diff = _mm512_mask_add_epi16(diff, magnitudeBits[j], diff, _mm512_srli_epi16(step, static_cast<unsigned>(j)));
    }
    return diff;
}

TOVRIK_AVX512_INLINE void composePredictorMove(PredictorMaps& maps, size_t h, __m512i diff, __mmask32 negative,
                                               __mmask32 active) {
    negative &= active;
    __m512i added = _mm512_mask_add_epi16(maps.move[h], active, maps.move[h], diff);
    maps.move[h] = _mm512_mask_sub_epi16(added, negative, maps.move[h], diff);
    added = _mm512_mask_adds_epu16(maps.low[h], active, maps.low[h], diff);
    maps.low[h] = _mm512_mask_subs_epu16(added, negative, maps.low[h], diff);
    added = _mm512_mask_adds_epu16(maps.high[h], active, maps.high[h], diff);
    maps.high[h] = _mm512_mask_subs_epu16(added, negative, maps.high[h], diff);
}

template <int W>
TOVRIK_AVX512_INLINE void indexStep(Scratch& scratch, __m512i& index, PredictorMaps& maps, int step,
                                    __mmask64 active) {
    const __m512i moves = load(kIndexMoves[W - 3]);
    const __m512i floor = _mm512_set1_epi8(kIndexOffset);
    const __m512i stepLow0 = load(kStepLow[0]), stepLow1 = load(kStepLow[1]);
    const __m512i stepHigh0 = load(kStepHigh[0]), stepHigh1 = load(kStepHigh[1]);
    const __m512i interleave0 = load(kInterleave[0]), interleave1 = load(kInterleave[1]);
    for (int t = step * 8; t < step * 8 + 8; ++t) {
        __m512i code = _mm512_loadu_si512(scratch.codes[t]);
        __m512i low = _mm512_permutex2var_epi8(stepLow0, index, stepLow1);
        __m512i high = _mm512_permutex2var_epi8(stepHigh0, index, stepHigh1);
        index = _mm512_mask_max_epi8(index, active, _mm512_adds_epi8(index, _mm512_permutexvar_epi8(code, moves)),
                                     floor);
        __m512i steps16[2] = {_mm512_permutex2var_epi8(low, interleave0, high),
                              _mm512_permutex2var_epi8(low, interleave1, high)};
        __mmask64 negative = _mm512_test_epi8_mask(code, _mm512_set1_epi8(static_cast<char>(1 << (W - 1))));
        __mmask64 magnitude[W - 1];
        for (int j = 0; j < W - 1; ++j) magnitude[j] = _mm512_test_epi8_mask(code, _mm512_set1_epi8(1 << (W - 2 - j)));
        for (size_t h = 0; h < 2; ++h) {
            __mmask32 bits[W - 1];
            for (int j = 0; j < W - 1; ++j) bits[j] = static_cast<__mmask32>(magnitude[j] >> (32 * h));
            __m512i diff = difference<W>(steps16[h], bits);
            _mm512_storeu_si512(scratch.diffs[t] + 32 * h, diff);
            composePredictorMove(maps, h, diff, static_cast<__mmask32>(negative >> (32 * h)),
                                 static_cast<__mmask32>(active >> (32 * h)));
        }
    }
}

// Step 3: runs the index chains from their starting indices; looks up each
// code's step and forms its difference, kept in the scratch rows; composes
// each segment's predictor map.
template <int W>
TOVRIK_AVX512_INLINE PredictorMaps runIndexChainsAndComposePredictorMaps(const Block& block, Scratch& scratch) {
    PredictorMaps maps{};
    for (int h = 0; h < 2; ++h) {
        maps.move[h] = _mm512_setzero_si512();
        maps.low[h] = _mm512_setzero_si512();
        maps.high[h] = _mm512_set1_epi16(-1);
    }
    __m512i index = _mm512_loadu_si512(scratch.startIndex);
    for (int step = 0; step < block.fullSteps; ++step) indexStep<W>(scratch, index, maps, step, kAllLanes);
    if (block.longSegments > 0) indexStep<W>(scratch, index, maps, block.fullSteps, longSegmentLanes(block));
    return maps;
}

// Step 4: carries the predictor through the segments' maps in order.
TOVRIK_AVX512_INLINE void findStartPredictors(const PredictorMaps& maps, Scratch& scratch, AdpcmState& state) {
    alignas(64) uint16_t move[kLanes], from[kLanes], to[kLanes];
    for (size_t h = 0; h < 2; ++h) {
        _mm512_storeu_si512(move + 32 * h, maps.move[h]);
        _mm512_storeu_si512(from + 32 * h, _mm512_sub_epi16(maps.low[h], maps.move[h]));
        _mm512_storeu_si512(to + 32 * h, _mm512_sub_epi16(maps.high[h], maps.move[h]));
    }
    auto predictor = static_cast<uint16_t>(static_cast<uint16_t>(state.predictor) ^ kPredictorOffset);
    predictor = carryThroughSegments(predictor, move, from, to, scratch.startPredictor);
    state.predictor = static_cast<int16_t>(predictor ^ kPredictorOffset);
}

// Eight registers of (time k: 32 lanes) become, in each 128-bit quarter g,
// the eight samples of one lane: out[q] quarter g is lane 8g + q.
TOVRIK_AVX512_INLINE void transposeQuarters(const __m512i in[8], __m512i out[8]) {
    __m512i pairs[8], quads[8];
    for (size_t i = 0; i < 4; ++i) {
        pairs[2 * i] = _mm512_unpacklo_epi16(in[2 * i], in[2 * i + 1]);      // lanes 0-3
        pairs[2 * i + 1] = _mm512_unpackhi_epi16(in[2 * i], in[2 * i + 1]);  // lanes 4-7
    }
    for (size_t half = 0; half < 2; ++half) {  // times 0-3, then 4-7
        const __m512i* p = pairs + 4 * half;
        quads[4 * half + 0] = _mm512_unpacklo_epi32(p[0], p[2]);  // lanes 0, 1
        quads[4 * half + 1] = _mm512_unpackhi_epi32(p[0], p[2]);  // lanes 2, 3
        quads[4 * half + 2] = _mm512_unpacklo_epi32(p[1], p[3]);  // lanes 4, 5
        quads[4 * half + 3] = _mm512_unpackhi_epi32(p[1], p[3]);  // lanes 6, 7
    }
    for (size_t i = 0; i < 4; ++i) {
        out[2 * i] = _mm512_unpacklo_epi64(quads[i], quads[4 + i]);
        out[2 * i + 1] = _mm512_unpackhi_epi64(quads[i], quads[4 + i]);
    }
}

TOVRIK_AVX512_INLINE void storeFrames(const Block& block, int step, int firstLane, const __m512i rows[8],
                                      __mmask64 active) {
    int16_t* samples = block.samples + static_cast<size_t>(step) * kSamplesPerFrame;
    auto store = [&](int lane, __m128i frame) {
        if (((active >> lane) & 1) == 0) return;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + block.firstFrame[lane] * kSamplesPerFrame), frame);
    };
    for (int q = 0; q < 8; ++q) {
        store(firstLane + q, _mm512_castsi512_si128(rows[q]));
        store(firstLane + 8 + q, _mm512_extracti32x4_epi32(rows[q], 1));
        store(firstLane + 16 + q, _mm512_extracti32x4_epi32(rows[q], 2));
        store(firstLane + 24 + q, _mm512_extracti32x4_epi32(rows[q], 3));
    }
}

template <int W>
TOVRIK_AVX512_INLINE void predictorStep(const Block& block, const Scratch& scratch, __m512i predictor[2], int step,
                                        __mmask64 active) {
    const __m512i signBit = _mm512_set1_epi8(static_cast<char>(1 << (W - 1)));
    const __m512i offset = _mm512_set1_epi16(static_cast<int16_t>(kPredictorOffset));
    __m512i samples[2][8];
    for (int k = 0; k < 8; ++k) {
        int t = step * 8 + k;
        __mmask64 negative = _mm512_test_epi8_mask(_mm512_loadu_si512(scratch.codes[t]), signBit) & active;
        for (size_t h = 0; h < 2; ++h) {
            __m512i diff = _mm512_loadu_si512(scratch.diffs[t] + 32 * h);
            auto lanes = static_cast<__mmask32>(active >> (32 * h));
            __m512i added = _mm512_mask_adds_epu16(predictor[h], lanes, predictor[h], diff);
            predictor[h] = _mm512_mask_subs_epu16(added, static_cast<__mmask32>(negative >> (32 * h)), predictor[h], diff);
            samples[h][k] = _mm512_xor_si512(predictor[h], offset);
        }
    }
    for (size_t h = 0; h < 2; ++h) {
        __m512i rows[8];
        transposeQuarters(samples[h], rows);
        storeFrames(block, step, static_cast<int>(32 * h), rows, active);
    }
}

// Step 5: runs the predictor chains from their starting predictors and
// puts each segment's frames of samples back where they belong.
template <int W>
TOVRIK_AVX512_INLINE void runPredictorChainsAndReorderSamples(const Block& block, const Scratch& scratch) {
    __m512i predictor[2] = {_mm512_loadu_si512(scratch.startPredictor), _mm512_loadu_si512(scratch.startPredictor + 32)};
    for (int step = 0; step < block.fullSteps; ++step) predictorStep<W>(block, scratch, predictor, step, kAllLanes);
    if (block.longSegments > 0) predictorStep<W>(block, scratch, predictor, block.fullSteps, longSegmentLanes(block));
}

template <int W>
TOVRIK_AVX512_TARGET void decodeBlock(const uint8_t* frames, size_t frameCount, int16_t* samples,
                                      AdpcmState& state, Scratch& scratch) {
    Block block = layOutBlock(W, frames, frameCount, samples);
    IndexMaps indexMaps = unpackCodesAndComposeIndexMaps<W>(block, scratch);
    findStartIndices(indexMaps, scratch, state);
    PredictorMaps predictorMaps = runIndexChainsAndComposePredictorMaps<W>(block, scratch);
    findStartPredictors(predictorMaps, scratch, state);
    runPredictorChainsAndReorderSamples<W>(block, scratch);
}

// Calls are split into blocks of near-equal size, none over 64 segments
// of kMaxSegmentFrames frames.
TOVRIK_AVX512_TARGET void decodeInBlocks(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                                         AdpcmState& state) {
    Scratch scratch;  // written by each step before the next reads it
    constexpr size_t kMaxBlockFrames = static_cast<size_t>(kLanes) * kMaxSegmentFrames;
    size_t blocks = (frameCount + kMaxBlockFrames - 1) / kMaxBlockFrames;
    for (size_t b = 0; b < blocks; ++b) {
        size_t count = frameCount / blocks + (b < frameCount % blocks ? 1 : 0);
        if (codeWidth == 3) decodeBlock<3>(frames, count, samples, state, scratch);
        else if (codeWidth == 4) decodeBlock<4>(frames, count, samples, state, scratch);
        else decodeBlock<5>(frames, count, samples, state, scratch);
        frames += count * codeWidth;
        samples += count * kSamplesPerFrame;
    }
}

}  // namespace

void decodeFramesAvx512(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                        AdpcmState& state) {
    if (frameCount < kLanes * kMinSegmentFrames) {
        decodeFramesSse2(codeWidth, frames, frameCount, samples, state);
        return;
    }
    decodeInBlocks(codeWidth, frames, frameCount, samples, state);
}

}  // namespace tovrik
#endif
