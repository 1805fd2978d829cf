// The vector kernels' one algorithm, written once over a small layer of
// vector operations that each instruction set supplies (decode_avx2.cpp,
// decode_avx512.cpp, decode_neon.cpp, decode_simd128.cpp). A block of
// frames is cut into as many segments of consecutive frames as a vector has
// byte lanes (16 per 128 bits), decoded side by side, one per byte lane (or
// 16-bit lane, two registers), in five steps:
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
// -32768), 32767). A clamped addition f(x) = min(max(x + a, lo), hi)
// followed by g(x) = min(max(x + b, lo'), hi') is again one:
//     g(f(x)) = min(max(x + a + b, g(lo)), g(hi)),
// so a segment's whole effect on a chain is three numbers, composed code by
// code without knowing where the chain enters: the sum of the moves, and
// where the lowest and the highest possible entry end up (steps 1 and 3).
// The serial passes (steps 2 and 4) then carry the state through a few
// dozen maps instead of thousands of codes.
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
// predictor is kept as predictor + 32768, an unsigned 16-bit value; each
// difference (up to 63483, which fits) is split by the code's sign into
// what it adds and what it takes away, one of them 0, so a saturating
// addition then a saturating subtraction move and clamp it.
//
// Only the layer's operations differ between instruction sets, and every
// one of them works within 128-bit parts of the vector, which all four
// have: in-lane byte shuffles by a 16-byte pattern, interleaves, packs,
// 16-bit arithmetic and shifts. The one exception is looking up the 89
// steps, which each instruction set does its own way (lookUpSteps). The
// layer V supplies:
//   kLanes (16, 32 or 64), Vec, and, on Vec:
//   load, store (any alignment), loadParts (16 bytes from each of
//   kLanes / 16 places), storePart, loadPattern (a 16-byte pattern to
//   every part), splat8, splat16;
//   add8, sub8, addSat8, max8 (signed bytes); add16, sub16, mul16,
//   addSatU16, subSatU16, shiftRight16<n> (logical);
//   keepWhereBit<n>(value, code16) (value in the 16-bit lanes whose
//   code16, a code in both bytes, has bit n set, else 0); bitAnd, bitOr,
//   bitXor;
//   shuffleBytes(table, pattern) (pattern bytes below 16 pick from the
//   table's part); narrow16 (16-bit lanes of 0..255 to bytes, a's in
//   each part's low half); interleaveLow/High8, 16, 32, 64 (within
//   parts, as x86's unpack instructions);
//   StepTables, stepTables() and lookUpSteps(tables, index, low, high):
//   the low and high bytes of each lane's step, by its offset index;
//   kScalarDifferences: true where the vector units limit the kernel and
//   scalar loads, which run beside them, are the cheaper look-up: each
//   code's difference is then looked up whole, 16-bit lane by lane (step
//   3), and lookUpSteps is never called.
//
// A block's 16-bit lanes hold its segments in the order the interleaves
// leave them: register h, part g, lane e holds segment 16g + 8h + e.
//
// Segments are at least 5 frames long (a frame is read 16 bytes at a
// time, and only the last segment's last frames may lie that near the
// block's end: they are copied first, so nothing past the input is read)
// and at most 32: a block's scratch rows stay near the core. Only whole
// steps of kLanes frames go through the segments; a call's last frames,
// and calls too short for segments, go frame by frame (frame_by_frame.h).
//
// Everything here is in an anonymous namespace: each kernel's file compiles
// its own copy with its own instruction set, which the linker never swaps
// for another file's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "adpcm/adpcm.h"

namespace tovrik {
namespace {

inline constexpr int kIndexOffset = 127 - (kStepCount - 1);  // index 0..88 kept as 39..127
inline constexpr uint16_t kPredictorOffset = 0x8000;          // predictor kept as predictor + 32768
static_assert(kIndexOffset + kStepCount == 128, "the offset index fills a signed byte");
inline constexpr size_t kMaxSegmentFrames = 32;
inline constexpr size_t kMaxSegmentCodes = kMaxSegmentFrames * kSamplesPerFrame;
inline constexpr int kFrameLoad = 16;  // bytes read at each frame
inline constexpr size_t kMinSegmentFrames = 5;
// Frames whose 16-byte load would pass the block's end: only the last
// segment's, as segments are at least this long.
template <int W>
inline constexpr size_t kFramesNearEnd = (kFrameLoad + W - 1) / W - 1;
static_assert(kFramesNearEnd<3> <= kMinSegmentFrames, "only the last segment's frames lie near the end");

struct alignas(16) Pattern {
    uint8_t b[16];
};

// For each code k of a frame, the two bytes it lies in as one big-endian
// 16-bit window (the first byte high), and the factor that lifts the
// code's top bit to bit 15 of it: a multiplication and a shift then leave
// the code alone in its 16-bit lane.
constexpr Pattern codeWindows(int width) {
    Pattern p{};
    for (size_t k = 0; k < kSamplesPerFrame; ++k) {
        int first = width * static_cast<int>(k) / 8;
        p.b[2 * k] = static_cast<uint8_t>(first + 1);
        p.b[2 * k + 1] = static_cast<uint8_t>(first);
    }
    return p;
}
constexpr Pattern codeLifts(int width) {
    Pattern p{};
    for (size_t k = 0; k < kSamplesPerFrame; ++k) {
        int lift = 1 << (width * static_cast<int>(k) % 8);  // little-endian 16-bit lanes
        p.b[2 * k] = static_cast<uint8_t>(lift);
        p.b[2 * k + 1] = static_cast<uint8_t>(lift >> 8);
    }
    return p;
}
// Index moves by the code's magnitude bits (the sign does not matter).
constexpr Pattern indexMoves(int width) {
    Pattern p{};
    for (int code = 0; code < 16; ++code) {
        p.b[code] = static_cast<uint8_t>(indexAdjustTable(width)[code % (1 << (width - 1))]);
    }
    return p;
}
struct WidthPatterns {
    Pattern windows, lifts, moves;
};
inline constexpr WidthPatterns kWidthPatterns[3] = {{codeWindows(3), codeLifts(3), indexMoves(3)},
                                             {codeWindows(4), codeLifts(4), indexMoves(4)},
                                             {codeWindows(5), codeLifts(5), indexMoves(5)}};

// The steps' low and high bytes by offset index (0 below the offset), for
// the layers' look-ups.
struct StepBytes {
    uint8_t low[128], high[128];
};
constexpr StepBytes stepBytes() {
    StepBytes bytes{};
    for (int i = 0; i < kStepCount; ++i) {
        bytes.low[i + kIndexOffset] = static_cast<uint8_t>(kStepTable[i]);
        bytes.high[i + kIndexOffset] = static_cast<uint8_t>(kStepTable[i] >> 8);
    }
    return bytes;
}
inline constexpr StepBytes kStepBytes = stepBytes();

// The offset indices 39..127 lie in chunks 2..7 of 16, for the layers
// whose byte look-up has 16 entries.
inline constexpr int kFirstStepChunk = kIndexOffset / 16;
inline constexpr int kStepChunks = 8 - kFirstStepChunk;
constexpr Pattern stepChunk(const uint8_t (&bytes)[128], int chunk) {
    Pattern p{};
    for (int i = 0; i < 16; ++i) p.b[i] = bytes[16 * chunk + i];
    return p;
}

// Each code's difference whole, for layers that look it up with scalar
// loads (V::kScalarDifferences): by the key (magnitude << 8) | offset
// index, which one byte interleave of the magnitudes and the indices makes.
template <int W>
struct DifferenceTable {
    uint16_t byKey[256 << (W - 1)];
};
template <int W>
constexpr DifferenceTable<W> differenceTable() {
    DifferenceTable<W> table{};
    for (int index = 0; index < kStepCount; ++index) {
        for (int magnitude = 0; magnitude < (1 << (W - 1)); ++magnitude) {
            table.byKey[(magnitude << 8) | (index + kIndexOffset)] =
                static_cast<uint16_t>(codeDifference(W, kStepTable[index], magnitude));
        }
    }
    return table;
}
template <int W>
inline constexpr DifferenceTable<W> kDifferenceTable = differenceTable<W>();

// The serial pass: a chain's state carried through the segments' maps in
// order. Records in start[l] the value segment l begins from; returns the
// value after the last segment.
template <class T, size_t N>
T carryThroughSegments(T value, const T (&move)[N], const T (&from)[N], const T (&to)[N], T (&start)[N]) {
    for (size_t l = 0; l < N; ++l) {
        start[l] = value;
        T entry = value < from[l] ? from[l] : (value > to[l] ? to[l] : value);
        value = static_cast<T>(entry + move[l]);
    }
    return value;
}

// Which segment the unpacking's transpose leaves in each byte lane: the
// frame in half x of register p of a part belongs to its segment
// 8 (p & 1) + 4x + 2 ((p >> 1) & 1) + (p >> 2), and code k ends in
// register bitReversed(k), so that byte lane l holds segment l.
constexpr size_t segmentOf(size_t reg, size_t half) {
    return 8 * (reg & 1) + 4 * half + 2 * ((reg >> 1) & 1) + (reg >> 2);
}
constexpr size_t bitReversed(size_t k) { return ((k & 1) << 2) | (k & 2) | (k >> 2); }
// The segment in 16-bit lane i of register h (see above).
constexpr size_t segmentOfWord(size_t h, size_t i) { return 16 * (i / 8) + 8 * h + i % 8; }

template <class V>
struct SegmentKernel {
    using Vec = typename V::Vec;
    static constexpr int kLanes = V::kLanes;
    static constexpr int kParts = kLanes / 16;
    static constexpr int kWordLanes = kLanes / 2;
    static constexpr size_t kScalarRows = V::kScalarDifferences ? kMaxSegmentCodes : 1;

    // Where a block's segments lie: segment l starts at frame
    // l * segmentFrames.
    struct Block {
        const uint8_t* frames;
        int16_t* samples;
        size_t segmentFrames;
        size_t segmentBytes;
    };

    // A block's scratch memory, written and read in order of time: row t
    // holds code t of every segment, and what its difference adds and takes
    // away. Aligned for speed, read and written with unaligned operations
    // all the same (GCC for 64-bit Windows does not always keep stack
    // objects as aligned as they ask).
    struct Scratch {
        alignas(64) uint8_t codes[kMaxSegmentCodes][kLanes];
        alignas(64) uint16_t adds[kMaxSegmentCodes][kLanes];
        alignas(64) uint16_t takes[kMaxSegmentCodes][kLanes];
        // Each code's key and difference, for the layers that look the
        // differences up with scalar loads.
        alignas(64) uint16_t keys[kScalarRows][kLanes];
        alignas(64) uint16_t diffs[kScalarRows][kLanes];
        alignas(64) uint8_t startIndex[kLanes];
        alignas(64) uint16_t startPredictor[kLanes];  // in the 16-bit lanes' order
    };

    // Per lane, a clamped addition min(max(x + move, low), high).
    struct IndexMaps {
        Vec move, low, high;
    };
    struct PredictorMaps {
        Vec move[2], low[2], high[2];
    };

    // The loops' constants, made once per block.
    struct Constants {
        Vec windows, lifts, moves, magnitudeBits, indexFloor, predictorOffset;
        typename V::StepTables steps;
    };

    template <int W>
    static Constants constants() {
        const WidthPatterns& p = kWidthPatterns[W - 3];
        return Constants{V::loadPattern(p.windows),
                         V::loadPattern(p.lifts),
                         V::loadPattern(p.moves),
                         V::splat8((1 << (W - 1)) - 1),
                         V::splat8(kIndexOffset),
                         V::splat16(kPredictorOffset),
                         V::stepTables()};
    }

    // Each lane's index move (5-bit codes look it up by their magnitude bits).
    template <int W>
    static Vec indexMoveOf(Vec code, const Constants& c) {
        if (W == 5) code = V::bitAnd(code, c.magnitudeBits);
        return V::shuffleBytes(c.moves, code);
    }

    // One round of byte interleaves over eight registers: each pair that
    // differs in register bit Bit becomes its low and its high halves
    // interleaved.
    template <int Bit>
    static void interleaveBytes(Vec regs[8]) {
        for (int r = 0; r < 8; ++r) {
            if ((r >> Bit) & 1) continue;
            Vec x = regs[r], y = regs[r | (1 << Bit)];
            regs[r] = V::interleaveLow8(x, y);
            regs[r | (1 << Bit)] = V::interleaveHigh8(x, y);
        }
    }

    // Frame `step` of every segment, cut into its eight codes: code k of
    // every lane in codes[k]. The last segment's frame is read from
    // lastFrame, which is a copy near the block's end.
    template <int W>
    static void unpackFrameCodes(const Block& block, size_t step, const uint8_t* lastFrame, const Constants& c,
                                 Vec codes[8]) {
        const uint8_t* firstSegmentFrame = block.frames + step * W;
        Vec regs[8];
        // Unrolled, every register's segments are known when compiled and
        // their frames' places are loaded, not worked out at each step.
#pragma GCC unroll 8
        for (size_t p = 0; p < 8; ++p) {
            Vec frames[2];
            for (size_t half = 0; half < 2; ++half) {
                const uint8_t* at[kParts];
                for (size_t g = 0; g < kParts; ++g) {
                    size_t segment = 16 * g + segmentOf(p, half);
                    at[g] = segment == kLanes - 1 ? lastFrame : firstSegmentFrame + block.segmentBytes * segment;
                }
                Vec windows = V::shuffleBytes(V::loadParts(at), c.windows);
                frames[half] = V::template shiftRight16<16 - W>(V::mul16(windows, c.lifts));
            }
            regs[p] = V::narrow16(frames[0], frames[1]);
        }
        interleaveBytes<0>(regs);
        interleaveBytes<0>(regs);
        interleaveBytes<1>(regs);
        interleaveBytes<2>(regs);
        for (size_t k = 0; k < 8; ++k) codes[k] = regs[bitReversed(k)];
    }

    static void composeIndexMove(IndexMaps& maps, Vec move, Vec floor) {
        maps.move = V::add8(maps.move, move);
        maps.low = V::max8(V::addSat8(maps.low, move), floor);
        maps.high = V::max8(V::addSat8(maps.high, move), floor);
    }

    // Step 1: unpacks every code into the scratch rows; composes each
    // segment's index map.
    template <int W>
    static IndexMaps unpackCodesAndComposeIndexMaps(const Block& block, const Constants& c, Scratch& scratch) {
        IndexMaps maps{V::splat8(0), V::splat8(kIndexOffset), V::splat8(127)};
        const uint8_t* lastSegment = block.frames + block.segmentBytes * (kLanes - 1);
        size_t farSteps = block.segmentFrames - kFramesNearEnd<W>;
        alignas(16) uint8_t copy[kFrameLoad] = {};
        for (size_t step = 0; step < block.segmentFrames; ++step) {
            const uint8_t* lastFrame = lastSegment + step * W;
            if (step >= farSteps) {
                std::memcpy(copy, lastFrame, W);
                lastFrame = copy;
            }
            Vec codes[8];
            unpackFrameCodes<W>(block, step, lastFrame, c, codes);
            for (size_t k = 0; k < 8; ++k) {
                V::store(scratch.codes[step * 8 + k], codes[k]);
                composeIndexMove(maps, indexMoveOf<W>(codes[k], c), c.indexFloor);
            }
        }
        return maps;
    }

    // Step 2: carries the index through the segments' maps in order.
    static void findStartIndices(const IndexMaps& maps, Scratch& scratch, AdpcmState& state) {
        alignas(64) uint8_t move[kLanes], from[kLanes], to[kLanes];
        V::store(move, maps.move);
        V::store(from, V::sub8(maps.low, maps.move));
        V::store(to, V::sub8(maps.high, maps.move));
        auto index = static_cast<uint8_t>(state.index + kIndexOffset);
        index = carryThroughSegments(index, move, from, to, scratch.startIndex);
        state.index = static_cast<int8_t>(index - kIndexOffset);
    }

    // A code's difference: step>>(W-1), plus step>>j for each set
    // magnitude bit, the highest having j = 0 (each copy shifted on its own).
    template <int W, int J = 0>
    static Vec addMagnitudeBits(Vec diff, Vec step, Vec code16) {
        if constexpr (J == W - 1) {
            return diff;
        } else {
            Vec part = V::template keepWhereBit<W - 2 - J>(V::template shiftRight16<J>(step), code16);
            return addMagnitudeBits<W, J + 1>(V::add16(diff, part), step, code16);
        }
    }

    static void composePredictorMove(PredictorMaps& maps, int h, Vec add, Vec take) {
        maps.move[h] = V::sub16(V::add16(maps.move[h], add), take);
        maps.low[h] = V::subSatU16(V::addSatU16(maps.low[h], add), take);
        maps.high[h] = V::subSatU16(V::addSatU16(maps.high[h], add), take);
    }

    template <int W>
    static Vec nextIndex(Vec index, Vec code, const Constants& c) {
        return V::max8(V::addSat8(index, indexMoveOf<W>(code, c)), c.indexFloor);
    }

    // A row's differences split by the codes' signs into what they add and
    // take away, kept in the scratch rows and composed into the maps.
    template <int W>
    static void splitDifferences(PredictorMaps& maps, Scratch& scratch, size_t t, Vec code, const Vec diffs[2]) {
        Vec codes16[2] = {V::interleaveLow8(code, code), V::interleaveHigh8(code, code)};
        for (int h = 0; h < 2; ++h) {
            Vec take = V::template keepWhereBit<W - 1>(diffs[h], codes16[h]);
            Vec add = V::bitXor(diffs[h], take);
            V::store(scratch.adds[t] + kWordLanes * h, add);
            V::store(scratch.takes[t] + kWordLanes * h, take);
            composePredictorMove(maps, h, add, take);
        }
    }

    // The differences from steps looked up in vectors (V::lookUpSteps),
    // row by row along the index chains.
    template <int W>
    static void formDifferencesFromSteps(size_t codes, const Constants& c, Scratch& scratch, PredictorMaps& maps) {
        Vec index = V::load(scratch.startIndex);
        for (size_t t = 0; t < codes; ++t) {
            Vec code = V::load(scratch.codes[t]);
            Vec low, high;
            V::lookUpSteps(c.steps, index, low, high);
            index = nextIndex<W>(index, code, c);
            Vec steps[2] = {V::interleaveLow8(low, high), V::interleaveHigh8(low, high)};
            Vec codes16[2] = {V::interleaveLow8(code, code), V::interleaveHigh8(code, code)};
            Vec diffs[2];
            for (int h = 0; h < 2; ++h) {
                diffs[h] = addMagnitudeBits<W>(V::template shiftRight16<W - 1>(steps[h]), steps[h], codes16[h]);
            }
            splitDifferences<W>(maps, scratch, t, code, diffs);
        }
    }

    // Rows whose differences are looked up ahead of the row being split:
    // a row's vector loads then come well after the scalar stores.
    static constexpr size_t kLookAhead = 4;

    template <int W>
    static void lookUpDifferenceRow(Scratch& scratch, size_t t) {
        const DifferenceTable<W>& table = kDifferenceTable<W>;
        for (size_t l = 0; l < kLanes; ++l) scratch.diffs[t][l] = table.byKey[scratch.keys[t][l]];
    }

    template <int W>
    static void splitDifferenceRow(PredictorMaps& maps, Scratch& scratch, size_t t) {
        Vec diffs[2] = {V::load(scratch.diffs[t]), V::load(scratch.diffs[t] + kWordLanes)};
        splitDifferences<W>(maps, scratch, t, V::load(scratch.codes[t]), diffs);
    }

    // The differences looked up whole with scalar loads, a few rows ahead
    // of the vector work that splits them: the index chains run first and
    // leave each code's key.
    template <int W>
    static void lookUpDifferences(size_t codes, const Constants& c, Scratch& scratch, PredictorMaps& maps) {
        Vec index = V::load(scratch.startIndex);
        for (size_t t = 0; t < codes; ++t) {
            Vec code = V::load(scratch.codes[t]);
            Vec magnitude = V::bitAnd(code, c.magnitudeBits);
            V::store(scratch.keys[t], V::interleaveLow8(index, magnitude));
            V::store(scratch.keys[t] + kWordLanes, V::interleaveHigh8(index, magnitude));
            index = nextIndex<W>(index, code, c);
        }
        for (size_t t = 0; t < codes && t < kLookAhead; ++t) lookUpDifferenceRow<W>(scratch, t);
        size_t t = 0;
        for (; t + kLookAhead < codes; ++t) {
            lookUpDifferenceRow<W>(scratch, t + kLookAhead);
            splitDifferenceRow<W>(maps, scratch, t);
        }
        for (; t < codes; ++t) splitDifferenceRow<W>(maps, scratch, t);
    }

    // Step 3: runs the index chains from their starting indices; forms each
    // code's difference (from its step, or looked up whole, as the layer
    // chooses) and splits it by the code's sign, kept in the scratch rows;
    // composes each segment's predictor map.
    template <int W>
    static PredictorMaps runIndexChainsAndComposePredictorMaps(const Block& block, const Constants& c,
                                                               Scratch& scratch) {
        PredictorMaps maps{};
        for (int h = 0; h < 2; ++h) {
            maps.move[h] = V::splat16(0);
            maps.low[h] = V::splat16(0);
            maps.high[h] = V::splat16(0xFFFF);
        }
        size_t codes = block.segmentFrames * kSamplesPerFrame;
        if constexpr (V::kScalarDifferences) lookUpDifferences<W>(codes, c, scratch, maps);
        else formDifferencesFromSteps<W>(codes, c, scratch, maps);
        return maps;
    }

    // Step 4: carries the predictor through the segments' maps in order.
    static void findStartPredictors(const PredictorMaps& maps, Scratch& scratch, AdpcmState& state) {
        alignas(64) uint16_t lanes[3][kLanes];
        for (int h = 0; h < 2; ++h) {
            V::store(lanes[0] + kWordLanes * h, maps.move[h]);
            V::store(lanes[1] + kWordLanes * h, V::sub16(maps.low[h], maps.move[h]));
            V::store(lanes[2] + kWordLanes * h, V::sub16(maps.high[h], maps.move[h]));
        }
        uint16_t move[kLanes], from[kLanes], to[kLanes], start[kLanes];
        for (size_t h = 0; h < 2; ++h) {
            for (size_t i = 0; i < kWordLanes; ++i) {
                size_t segment = segmentOfWord(h, i);
                move[segment] = lanes[0][kWordLanes * h + i];
                from[segment] = lanes[1][kWordLanes * h + i];
                to[segment] = lanes[2][kWordLanes * h + i];
            }
        }
        auto predictor = static_cast<uint16_t>(static_cast<uint16_t>(state.predictor) ^ kPredictorOffset);
        predictor = carryThroughSegments(predictor, move, from, to, start);
        state.predictor = static_cast<int16_t>(predictor ^ kPredictorOffset);
        for (size_t h = 0; h < 2; ++h) {
            for (size_t i = 0; i < kWordLanes; ++i) scratch.startPredictor[kWordLanes * h + i] = start[segmentOfWord(h, i)];
        }
    }

    // Eight registers of (time k: 8 lanes a part) become, in each
    // part g, the eight samples of one lane: out[q] part g holds lane
    // 8g + q.
    static void transposeParts(const Vec in[8], Vec out[8]) {
        Vec pairs[8], quads[8];
        for (size_t i = 0; i < 4; ++i) {
            pairs[2 * i] = V::interleaveLow16(in[2 * i], in[2 * i + 1]);       // lanes 0-3
            pairs[2 * i + 1] = V::interleaveHigh16(in[2 * i], in[2 * i + 1]);  // lanes 4-7
        }
        for (size_t half = 0; half < 2; ++half) {  // times 0-3, then 4-7
            const Vec* p = pairs + 4 * half;
            quads[4 * half + 0] = V::interleaveLow32(p[0], p[2]);   // lanes 0, 1
            quads[4 * half + 1] = V::interleaveHigh32(p[0], p[2]);  // lanes 2, 3
            quads[4 * half + 2] = V::interleaveLow32(p[1], p[3]);   // lanes 4, 5
            quads[4 * half + 3] = V::interleaveHigh32(p[1], p[3]);  // lanes 6, 7
        }
        for (size_t i = 0; i < 4; ++i) {
            out[2 * i] = V::interleaveLow64(quads[i], quads[4 + i]);
            out[2 * i + 1] = V::interleaveHigh64(quads[i], quads[4 + i]);
        }
    }

    static void predictorStep(const Block& block, const Constants& c, const Scratch& scratch, Vec predictor[2],
                              size_t step) {
        Vec samples[2][8];
        for (size_t k = 0; k < 8; ++k) {
            size_t t = step * 8 + k;
            for (int h = 0; h < 2; ++h) {
                Vec add = V::load(scratch.adds[t] + kWordLanes * h);
                Vec take = V::load(scratch.takes[t] + kWordLanes * h);
                predictor[h] = V::subSatU16(V::addSatU16(predictor[h], add), take);
                samples[h][k] = V::bitXor(predictor[h], c.predictorOffset);
            }
        }
        for (size_t h = 0; h < 2; ++h) {
            Vec frames[8];
            transposeParts(samples[h], frames);
            for (size_t q = 0; q < 8; ++q) {
                for (size_t g = 0; g < kParts; ++g) {
                    size_t frame = segmentOfWord(h, 8 * g + q) * block.segmentFrames + step;
                    V::storePart(block.samples + frame * kSamplesPerFrame, frames[q], g);
                }
            }
        }
    }

    // Step 5: runs the predictor chains from their starting predictors and
    // puts each segment's frames of samples back where they belong.
    static void runPredictorChainsAndReorderSamples(const Block& block, const Constants& c, const Scratch& scratch) {
        Vec predictor[2] = {V::load(scratch.startPredictor), V::load(scratch.startPredictor + kWordLanes)};
        for (size_t step = 0; step < block.segmentFrames; ++step) predictorStep(block, c, scratch, predictor, step);
    }

    template <int W>
    static void decodeBlock(const Block& block, AdpcmState& state, Scratch& scratch) {
        const Constants c = constants<W>();
        IndexMaps indexMaps = unpackCodesAndComposeIndexMaps<W>(block, c, scratch);
        findStartIndices(indexMaps, scratch, state);
        PredictorMaps predictorMaps = runIndexChainsAndComposePredictorMaps<W>(block, c, scratch);
        findStartPredictors(predictorMaps, scratch, state);
        runPredictorChainsAndReorderSamples(block, c, scratch);
    }

    // Decodes steps * kLanes frames in blocks of near-equal size, none over
    // kLanes segments of kMaxSegmentFrames frames.
    static void decodeInBlocks(int codeWidth, const uint8_t* frames, size_t steps, int16_t* samples,
                               AdpcmState& state) {
        Scratch scratch;  // written by each step before the next reads it
        size_t blocks = (steps + kMaxSegmentFrames - 1) / kMaxSegmentFrames;
        for (size_t b = 0; b < blocks; ++b) {
            size_t segmentFrames = steps / blocks + (b < steps % blocks ? 1 : 0);
            size_t blockFrames = segmentFrames * kLanes;
            Block block{frames, samples, segmentFrames, segmentFrames * codeWidth};
            if (codeWidth == 3) decodeBlock<3>(block, state, scratch);
            else if (codeWidth == 4) decodeBlock<4>(block, state, scratch);
            else decodeBlock<5>(block, state, scratch);
            frames += blockFrames * codeWidth;
            samples += blockFrames * kSamplesPerFrame;
        }
    }

    // The whole call: whole steps of kLanes frames in segments, the rest
    // (and calls too short for segments) frame by frame.
    template <class FrameByFrame>
    static void decode(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                       AdpcmState& state, FrameByFrame frameByFrame) {
        if (frameCount < kLanes * kMinSegmentFrames) {
            frameByFrame(codeWidth, frames, frameCount, samples, state);
            return;
        }
        size_t steps = frameCount / kLanes;
        decodeInBlocks(codeWidth, frames, steps, samples, state);
        size_t done = steps * kLanes;
        frameByFrame(codeWidth, frames + done * codeWidth, frameCount - done, samples + done * kSamplesPerFrame,
                     state);
    }
};

}  // namespace
}  // namespace tovrik
