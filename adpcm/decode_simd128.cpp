// The WebAssembly vector kernel (128-bit SIMD): a block of frames is cut
// into 16 segments of consecutive frames, decoded side by side, one per
// byte lane (or 16-bit lane, two registers of 8), in five steps:
//   1. unpack the codes and compose each segment's index map;
//   2. a short serial pass gives each segment its starting index;
//   3. run every segment's index chain, look up each code's difference
//      and compose each segment's predictor map;
//   4. a short serial pass gives each segment its starting predictor;
//   5. run the predictor chains and put the samples back in order.
//
// The algebra is the AVX-512 kernel's (decode_avx512.cpp): both serial
// chains of ADPCM are clamped additions, min(max(x + a, lo), hi), and two
// of them compose into one, so a segment's whole effect on a chain is three
// numbers (the sum of its moves, and where the lowest and the highest entry
// end up), found without knowing where the chain enters. The serial passes
// then carry the state through 16 maps instead of thousands of codes.
//
// What changes is the instruction set. There are no masks, gathers or
// two-register permutes: only a 16-entry byte swizzle, which gives 0 for
// any index past 15, and shuffles with fixed lane numbers. So:
// - the index is kept as index + 39 (39..127 in a signed byte): the upper
//   clamp is a saturating signed addition, the lower one a max;
// - each code's difference is looked up whole, by its offset index and
//   magnitude, with plain scalar loads, 16 a row, a few rows ahead of the
//   vector work that uses them: the vector units are what limits this
//   kernel, and the loads run beside them on the load and integer units
//   (looking the steps up with 16-entry swizzles, ten a row for the 89
//   steps, and forming the differences with shifts and masks took about
//   15% longer in Chromium and node);
// - the predictor is kept as predictor + 32768, an unsigned 16-bit value,
//   and each difference is split by its sign into an addition and a
//   subtraction, one of them 0: a saturating addition then a saturating
//   subtraction move and clamp it, with no select;
// - only whole steps of 16 frames are decoded in lanes (no lane ever sits
//   idle); a call's last frames short of 16 go frame by frame.
//
// A frame's eight codes come out of one 16-byte load at the frame: a
// swizzle gives each code a big-endian 16-bit window of the two bytes it
// lies in, a multiplication lifts its top bit to bit 15 and a shift brings
// it down. Frames that start less than 16 bytes before the block's end are
// copied first, so nothing past the input is ever read.
//
// The code is shaped for what V8 (Chromium, node) makes of it on x86: the
// loops' vector constants are read from memory once per block (V8 would
// build each anew at every use), and a few values are hidden from the
// compiler where its rewrites are slower in WebAssembly than what they
// replace (inMemory, opaque).
//
// Segments hold at most 32 frames: the scratch rows of a block (codes,
// keys, differences, and what each adds and takes away, 36 KiB) stay in
// the first-level cache and take little of the page's checked stack.
// Longer ones were no faster.
#include "adpcm/kernels.h"
#include "adpcm/segment_chain.h"

#ifdef TOVRIK_SIMD128_KERNEL
#include <wasm_simd128.h>

#include <cstring>

namespace tovrik {
namespace {

constexpr int kLanes = 16;
constexpr size_t kMaxSegmentFrames = 32;
constexpr size_t kMaxSegmentCodes = kMaxSegmentFrames * kSamplesPerFrame;
constexpr int kFrameLoad = 16;  // bytes read at each frame
// Even segments this short decode twice as fast as frame by frame; shorter
// ones would let the second-last segment's frames lie near the block's end
// (see kFramesNearEnd).
constexpr size_t kMinSegmentFrames = 5;
constexpr int kIndexOffset = 127 - (kStepCount - 1);  // index 0..88 kept as 39..127
constexpr uint16_t kPredictorOffset = 0x8000;          // predictor kept as predictor + 32768

struct alignas(16) Bytes16 {
    uint8_t b[16];
};

// Each code's difference by its offset index and its magnitude, key
// (offset index << (W - 1)) | magnitude, for step 3's look-ups.
template <int W>
struct Differences {
    uint16_t byKey[128 << (W - 1)];
};
template <int W>
constexpr Differences<W> differences() {
    Differences<W> table{};
    for (int index = 0; index < kStepCount; ++index) {
        for (int magnitude = 0; magnitude < (1 << (W - 1)); ++magnitude) {
            table.byKey[((index + kIndexOffset) << (W - 1)) | magnitude] =
                static_cast<uint16_t>(codeDifference(W, kStepTable[index], magnitude));
        }
    }
    return table;
}
constexpr Differences<3> kDifferences3 = differences<3>();
constexpr Differences<4> kDifferences4 = differences<4>();
constexpr Differences<5> kDifferences5 = differences<5>();
template <int W>
constexpr const Differences<W>& differenceTable() {
    if constexpr (W == 3) return kDifferences3;
    else if constexpr (W == 4) return kDifferences4;
    else return kDifferences5;
}
static_assert(kIndexOffset + kStepCount == 128, "the offset index fills a signed byte");

// Index moves by the code's magnitude bits (the sign does not matter).
constexpr Bytes16 indexMoves(int width) {
    Bytes16 bytes{};
    for (int code = 0; code < 16; ++code) {
        bytes.b[code] = static_cast<uint8_t>(indexAdjustTable(width)[code % (1 << (width - 1))]);
    }
    return bytes;
}

// For each code k of a frame, the two bytes it lies in as one big-endian
// 16-bit window (the first byte high), and the factor that lifts the
// code's top bit to bit 15 of it.
constexpr Bytes16 codeWindows(int width) {
    Bytes16 bytes{};
    for (int k = 0; k < kSamplesPerFrame; ++k) {
        int first = width * k / 8;
        bytes.b[2 * k] = static_cast<uint8_t>(first + 1);
        bytes.b[2 * k + 1] = static_cast<uint8_t>(first);
    }
    return bytes;
}

constexpr Bytes16 codeLifts(int width) {
    Bytes16 bytes{};
    for (int k = 0; k < kSamplesPerFrame; ++k) {
        int lift = 1 << (width * k % 8);  // little-endian 16-bit lanes
        bytes.b[2 * k] = static_cast<uint8_t>(lift);
        bytes.b[2 * k + 1] = static_cast<uint8_t>(lift >> 8);
    }
    return bytes;
}

constexpr Bytes16 splat(int value) {
    Bytes16 bytes{};
    for (int i = 0; i < 16; ++i) bytes.b[i] = static_cast<uint8_t>(value);
    return bytes;
}

// Every vector constant of the loops, as bytes in memory, for one width.
struct ConstantBytes {
    Bytes16 windows, lifts;                             // step 1
    Bytes16 moves, magnitudeBits, indexFloor;           // steps 1 and 3
    Bytes16 wideMagnitudeBits;                          // step 3, in 16-bit lanes
    Bytes16 predictorOffset;                            // step 5
};
constexpr ConstantBytes constantBytes(int width) {
    ConstantBytes bytes{};
    bytes.windows = codeWindows(width);
    bytes.lifts = codeLifts(width);
    bytes.moves = indexMoves(width);
    bytes.magnitudeBits = splat((1 << (width - 1)) - 1);
    bytes.indexFloor = splat(kIndexOffset);
    for (int i = 0; i < 8; ++i) bytes.wideMagnitudeBits.b[2 * i] = static_cast<uint8_t>((1 << (width - 1)) - 1);
    for (int i = 0; i < 8; ++i) {
        bytes.predictorOffset.b[2 * i] = static_cast<uint8_t>(kPredictorOffset);
        bytes.predictorOffset.b[2 * i + 1] = static_cast<uint8_t>(kPredictorOffset >> 8);
    }
    return bytes;
}
constexpr ConstantBytes kConstantBytes[3] = {constantBytes(3), constantBytes(4), constantBytes(5)};

inline v128_t load(const Bytes16& bytes) { return wasm_v128_load(bytes.b); }

// The object as the compiler must read it from memory at run time, not as
// constants it knows: V8 may build a vector constant anew at every use
// inside a loop, a few instructions each time; and LLVM, seeing powers of
// two among the factors, would shift each lane by its own amount, which
// WebAssembly has no instruction for (V8 takes the lanes out one by one).
template <class T>
inline const T& inMemory(const T& object) {
    const T* at = &object;
    __asm__("" : "+r"(at));
    return *at;
}

// The value as it is, but out of the compiler's sight: seeing a mask made
// from one bit, LLVM turns the AND with it into a select, three
// instructions on x86 instead of one.
inline v128_t opaque(v128_t value) {
    __asm__("" : "+r"(value));
    return value;
}

// The loops' constants, loaded from memory once per block.
struct Constants {
    v128_t windows, lifts;
    v128_t moves, magnitudeBits, indexFloor;
    v128_t wideMagnitudeBits;
    v128_t predictorOffset;
};

template <int W>
Constants loadConstants() {
    const ConstantBytes& bytes = inMemory(kConstantBytes[W - 3]);
    Constants c{};
    c.windows = load(bytes.windows);
    c.lifts = load(bytes.lifts);
    c.moves = load(bytes.moves);
    c.magnitudeBits = load(bytes.magnitudeBits);
    c.indexFloor = load(bytes.indexFloor);
    c.wideMagnitudeBits = load(bytes.wideMagnitudeBits);
    c.predictorOffset = load(bytes.predictorOffset);
    return c;
}

// Where a block's 16 segments lie: segment l starts at frame
// l * segmentFrames.
struct Block {
    const uint8_t* frames;
    int16_t* samples;
    size_t segmentFrames;
    size_t segmentBytes;
};

// A block's scratch memory, written and read in order of time: row t holds
// code t of every segment, its key (offset index and magnitude) and
// difference, and what the difference adds and takes away.
struct Scratch {
    alignas(16) uint8_t codes[kMaxSegmentCodes][kLanes];
    alignas(16) uint16_t keys[kMaxSegmentCodes][kLanes];
    alignas(16) uint16_t diffs[kMaxSegmentCodes][kLanes];
    alignas(16) uint16_t adds[kMaxSegmentCodes][kLanes];
    alignas(16) uint16_t takes[kMaxSegmentCodes][kLanes];
    alignas(16) uint8_t startIndex[kLanes];
    alignas(16) uint16_t startPredictor[kLanes];
};

// Per lane, a clamped addition min(max(x + move, low), high).
struct IndexMaps {
    v128_t move, low, high;
};
struct PredictorMaps {
    v128_t move[2], low[2], high[2];  // lanes 0-7, 8-15
};

// The transpose below leaves segment l's codes where its bits say: the
// frame in half x of register p belongs to segment
// 8 (p & 1) + 4x + 2 ((p >> 1) & 1) + (p >> 2), and code k ends in
// register bitReversed(k).
constexpr size_t segmentOf(size_t reg, size_t half) {
    return 8 * (reg & 1) + 4 * half + 2 * ((reg >> 1) & 1) + (reg >> 2);
}
constexpr size_t bitReversed(size_t k) { return ((k & 1) << 2) | (k & 2) | (k >> 2); }

// Loading kFrameLoad bytes at a frame would pass the block's end only in
// the last segment's last few frames (segments are at least this long):
// those frames are copied first.
template <int W>
constexpr size_t kFramesNearEnd = (kFrameLoad + W - 1) / W - 1;
static_assert(kFramesNearEnd<3> <= kMinSegmentFrames, "only the last segment's frames lie near the end");

inline v128_t loadCopy(const uint8_t* frame, int width) {
    alignas(16) uint8_t copy[kFrameLoad] = {};
    std::memcpy(copy, frame, static_cast<size_t>(width));
    return wasm_v128_load(copy);
}

// One frame's eight codes in 16-bit lanes.
template <int W>
inline v128_t frameCodes(v128_t bytes, const Constants& constants) {
    v128_t windows = wasm_i8x16_swizzle(bytes, constants.windows);
    return wasm_u16x8_shr(wasm_i16x8_mul(windows, constants.lifts), 16 - W);
}

// One round of byte interleaves over eight registers: each pair that
// differs in register bit Bit becomes its low and its high halves
// interleaved.
template <int Bit>
inline void interleaveBytes(v128_t regs[8]) {
    for (int r = 0; r < 8; ++r) {
        if ((r >> Bit) & 1) continue;
        v128_t x = regs[r], y = regs[r | (1 << Bit)];
        regs[r] = wasm_i8x16_shuffle(x, y, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
        regs[r | (1 << Bit)] = wasm_i8x16_shuffle(x, y, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    }
}

// Frame `step` of every segment, cut into its eight codes: code k of every
// lane in codes[k]. Four rounds of interleaves turn (lane, code) into
// (code, lane).
template <int W, bool kCopyLastSegment>
inline void unpackFrameCodes(const Block& block, size_t step, const Constants& constants, v128_t codes[8]) {
    const uint8_t* firstSegmentFrame = block.frames + step * W;
    v128_t regs[8];
    for (size_t p = 0; p < 8; ++p) {
        v128_t frames[2];
        for (size_t half = 0; half < 2; ++half) {
            size_t segment = segmentOf(p, half);
            const uint8_t* frame = firstSegmentFrame + block.segmentBytes * segment;
            bool copy = kCopyLastSegment && segment == kLanes - 1;
            frames[half] = frameCodes<W>(copy ? loadCopy(frame, W) : wasm_v128_load(frame), constants);
        }
        regs[p] = wasm_u8x16_narrow_i16x8(frames[0], frames[1]);
    }
    interleaveBytes<0>(regs);
    interleaveBytes<0>(regs);
    interleaveBytes<1>(regs);
    interleaveBytes<2>(regs);
    for (size_t k = 0; k < 8; ++k) codes[k] = regs[bitReversed(k)];
}

// Each lane's index move (5-bit codes look it up by their magnitude bits).
template <int W>
inline v128_t indexMoveOf(v128_t code, const Constants& constants) {
    if (W == 5) code = wasm_v128_and(code, constants.magnitudeBits);
    return wasm_i8x16_swizzle(constants.moves, code);
}

inline void composeIndexMove(IndexMaps& maps, v128_t move, v128_t floor) {
    maps.move = wasm_i8x16_add(maps.move, move);
    maps.low = wasm_i8x16_max(wasm_i8x16_add_sat(maps.low, move), floor);
    maps.high = wasm_i8x16_max(wasm_i8x16_add_sat(maps.high, move), floor);
}

template <int W, bool kCopyLastSegment>
inline void unpackStep(const Block& block, const Constants& constants, Scratch& scratch, IndexMaps& maps, size_t step) {
    v128_t codes[8];
    unpackFrameCodes<W, kCopyLastSegment>(block, step, constants, codes);
    for (size_t k = 0; k < 8; ++k) {
        wasm_v128_store(scratch.codes[step * 8 + k], codes[k]);
        composeIndexMove(maps, indexMoveOf<W>(codes[k], constants), constants.indexFloor);
    }
}

// Step 1: unpacks every code into the scratch rows; composes each
// segment's index map.
template <int W>
IndexMaps unpackCodesAndComposeIndexMaps(const Block& block, const Constants& constants, Scratch& scratch) {
    IndexMaps maps{wasm_i8x16_splat(0), wasm_i8x16_splat(kIndexOffset), wasm_i8x16_splat(127)};
    size_t farSteps = block.segmentFrames - kFramesNearEnd<W>;
    for (size_t step = 0; step < farSteps; ++step) unpackStep<W, false>(block, constants, scratch, maps, step);
    for (size_t step = farSteps; step < block.segmentFrames; ++step) {
        unpackStep<W, true>(block, constants, scratch, maps, step);
    }
    return maps;
}

// Step 2: carries the index through the segments' maps in order.
void findStartIndices(const IndexMaps& maps, Scratch& scratch, AdpcmState& state) {
    alignas(16) uint8_t move[kLanes], from[kLanes], to[kLanes];
    wasm_v128_store(move, maps.move);
    wasm_v128_store(from, wasm_i8x16_sub(maps.low, maps.move));
    wasm_v128_store(to, wasm_i8x16_sub(maps.high, maps.move));
    auto index = static_cast<uint8_t>(state.index + kIndexOffset);
    index = carryThroughSegments(index, move, from, to, scratch.startIndex);
    state.index = static_cast<int8_t>(index - kIndexOffset);
}

// Each lane's code in 16-bit lanes 0-7 (half 0) or 8-15 (half 1), in both
// bytes.
inline v128_t widen(v128_t code, int half) {
    return half == 0 ? wasm_i8x16_shuffle(code, code, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7)
                     : wasm_i8x16_shuffle(code, code, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15);
}
// All ones in each 16-bit lane whose code has bit `bit` set, kept out of
// LLVM's sight (see opaque). Shifts of 16-bit lanes: WebAssembly's byte
// shifts cost several instructions on x86.
inline v128_t bitMask(v128_t code16, int bit) {
    return opaque(wasm_i16x8_shr(wasm_i16x8_shl(code16, static_cast<uint32_t>(15 - bit)), 15));
}

inline void composePredictorMove(PredictorMaps& maps, int h, v128_t add, v128_t take) {
    maps.move[h] = wasm_i16x8_sub(wasm_i16x8_add(maps.move[h], add), take);
    maps.low[h] = wasm_u16x8_sub_sat(wasm_u16x8_add_sat(maps.low[h], add), take);
    maps.high[h] = wasm_u16x8_sub_sat(wasm_u16x8_add_sat(maps.high[h], add), take);
}

// Bytes in 16-bit lanes 0-7 (half 0) or 8-15 (half 1), the high bytes 0.
inline v128_t zeroExtend(v128_t bytes, int half) {
    const v128_t zero = wasm_i8x16_splat(0);
    return half == 0 ? wasm_i8x16_shuffle(bytes, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23)
                     : wasm_i8x16_shuffle(bytes, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
}

// Runs the index chains from the segments' starting indices; keeps each
// code's key, its offset index before the code and its magnitude.
template <int W>
void runIndexChains(size_t codes, const Constants& constants, Scratch& scratch) {
    v128_t index = wasm_v128_load(scratch.startIndex);
    for (size_t t = 0; t < codes; ++t) {
        v128_t code = wasm_v128_load(scratch.codes[t]);
        for (int h = 0; h < 2; ++h) {
            v128_t magnitude = wasm_v128_and(zeroExtend(code, h), constants.wideMagnitudeBits);
            v128_t key = wasm_v128_or(wasm_i16x8_shl(zeroExtend(index, h), W - 1), magnitude);
            wasm_v128_store(scratch.keys[t] + 8 * h, key);
        }
        index = wasm_i8x16_max(wasm_i8x16_add_sat(index, indexMoveOf<W>(code, constants)), constants.indexFloor);
    }
}

template <int W>
inline void lookUpDifferences(const Differences<W>& table, Scratch& scratch, size_t t) {
    for (int l = 0; l < kLanes; ++l) scratch.diffs[t][l] = table.byKey[scratch.keys[t][l]];
}

template <int W>
inline void splitDifferences(Scratch& scratch, PredictorMaps& maps, size_t t) {
    v128_t code = wasm_v128_load(scratch.codes[t]);
    for (int h = 0; h < 2; ++h) {
        v128_t diff = wasm_v128_load(scratch.diffs[t] + 8 * h);
        v128_t negative = bitMask(widen(code, h), W - 1);
        v128_t take = wasm_v128_and(diff, negative);
        v128_t add = wasm_v128_andnot(diff, negative);
        wasm_v128_store(scratch.adds[t] + 8 * h, add);
        wasm_v128_store(scratch.takes[t] + 8 * h, take);
        composePredictorMove(maps, h, add, take);
    }
}

// Rows looked up ahead of the row whose differences are split: the vector
// loads of a row's differences then come well after the scalar stores of
// them.
constexpr size_t kLookAhead = 4;

// Step 3: runs the index chains from their starting indices; looks up each
// code's difference and splits it by the code's sign, kept in the scratch
// rows; composes each segment's predictor map.
template <int W>
PredictorMaps runIndexChainsAndComposePredictorMaps(const Block& block, const Constants& constants, Scratch& scratch) {
    PredictorMaps maps{};
    for (int h = 0; h < 2; ++h) {
        maps.move[h] = wasm_i16x8_splat(0);
        maps.low[h] = wasm_i16x8_splat(0);
        maps.high[h] = wasm_i16x8_splat(-1);
    }
    size_t codes = block.segmentFrames * kSamplesPerFrame;
    runIndexChains<W>(codes, constants, scratch);
    const Differences<W>& table = differenceTable<W>();
    for (size_t t = 0; t < kLookAhead; ++t) lookUpDifferences<W>(table, scratch, t);
    size_t t = 0;
    for (; t + kLookAhead < codes; ++t) {
        lookUpDifferences<W>(table, scratch, t + kLookAhead);
        splitDifferences<W>(scratch, maps, t);
    }
    for (; t < codes; ++t) splitDifferences<W>(scratch, maps, t);
    return maps;
}

// Step 4: carries the predictor through the segments' maps in order.
void findStartPredictors(const PredictorMaps& maps, Scratch& scratch, AdpcmState& state) {
    alignas(16) uint16_t move[kLanes], from[kLanes], to[kLanes];
    for (int h = 0; h < 2; ++h) {
        wasm_v128_store(move + 8 * h, maps.move[h]);
        wasm_v128_store(from + 8 * h, wasm_i16x8_sub(maps.low[h], maps.move[h]));
        wasm_v128_store(to + 8 * h, wasm_i16x8_sub(maps.high[h], maps.move[h]));
    }
    auto predictor = static_cast<uint16_t>(static_cast<uint16_t>(state.predictor) ^ kPredictorOffset);
    predictor = carryThroughSegments(predictor, move, from, to, scratch.startPredictor);
    state.predictor = static_cast<int16_t>(predictor ^ kPredictorOffset);
}

// Eight registers of (time k: 8 lanes) become eight of (lane q: 8 times).
inline void transpose(const v128_t in[8], v128_t out[8]) {
    v128_t pairs[8], quads[8];
    for (int i = 0; i < 4; ++i) {
        pairs[2 * i] = wasm_i16x8_shuffle(in[2 * i], in[2 * i + 1], 0, 8, 1, 9, 2, 10, 3, 11);      // lanes 0-3
        pairs[2 * i + 1] = wasm_i16x8_shuffle(in[2 * i], in[2 * i + 1], 4, 12, 5, 13, 6, 14, 7, 15);  // lanes 4-7
    }
    for (int half = 0; half < 2; ++half) {  // times 0-3, then 4-7
        const v128_t* p = pairs + 4 * half;
        quads[4 * half + 0] = wasm_i32x4_shuffle(p[0], p[2], 0, 4, 1, 5);  // lanes 0, 1
        quads[4 * half + 1] = wasm_i32x4_shuffle(p[0], p[2], 2, 6, 3, 7);  // lanes 2, 3
        quads[4 * half + 2] = wasm_i32x4_shuffle(p[1], p[3], 0, 4, 1, 5);  // lanes 4, 5
        quads[4 * half + 3] = wasm_i32x4_shuffle(p[1], p[3], 2, 6, 3, 7);  // lanes 6, 7
    }
    for (int i = 0; i < 4; ++i) {
        out[2 * i] = wasm_i64x2_shuffle(quads[i], quads[4 + i], 0, 2);
        out[2 * i + 1] = wasm_i64x2_shuffle(quads[i], quads[4 + i], 1, 3);
    }
}

inline void predictorStep(const Block& block, v128_t offset, const Scratch& scratch, v128_t predictor[2], size_t step) {
    v128_t samples[2][8];
    for (size_t k = 0; k < 8; ++k) {
        size_t t = step * 8 + k;
        for (int h = 0; h < 2; ++h) {
            v128_t add = wasm_v128_load(scratch.adds[t] + 8 * h);
            v128_t take = wasm_v128_load(scratch.takes[t] + 8 * h);
            predictor[h] = wasm_u16x8_sub_sat(wasm_u16x8_add_sat(predictor[h], add), take);
            samples[h][k] = wasm_v128_xor(predictor[h], offset);
        }
    }
    for (int h = 0; h < 2; ++h) {
        v128_t frames[8];
        transpose(samples[h], frames);
        for (size_t q = 0; q < 8; ++q) {
            size_t frame = (8 * h + q) * block.segmentFrames + step;
            wasm_v128_store(block.samples + frame * kSamplesPerFrame, frames[q]);
        }
    }
}

// Step 5: runs the predictor chains from their starting predictors and
// puts each segment's frames of samples back where they belong.
void runPredictorChainsAndReorderSamples(const Block& block, const Constants& constants, const Scratch& scratch) {
    v128_t predictor[2] = {wasm_v128_load(scratch.startPredictor), wasm_v128_load(scratch.startPredictor + 8)};
    for (size_t step = 0; step < block.segmentFrames; ++step) {
        predictorStep(block, constants.predictorOffset, scratch, predictor, step);
    }
}

template <int W>
void decodeBlock(const Block& block, AdpcmState& state, Scratch& scratch) {
    const Constants constants = loadConstants<W>();
    IndexMaps indexMaps = unpackCodesAndComposeIndexMaps<W>(block, constants, scratch);
    findStartIndices(indexMaps, scratch, state);
    PredictorMaps predictorMaps = runIndexChainsAndComposePredictorMaps<W>(block, constants, scratch);
    findStartPredictors(predictorMaps, scratch, state);
    runPredictorChainsAndReorderSamples(block, constants, scratch);
}

// Decodes steps * 16 frames in blocks of near-equal size, none over 16
// segments of kMaxSegmentFrames frames.
void decodeInBlocks(int codeWidth, const uint8_t* frames, size_t steps, int16_t* samples, AdpcmState& state) {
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

}  // namespace

void decodeFramesSimd128(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                         AdpcmState& state) {
    if (frameCount < kLanes * kMinSegmentFrames) {
        decodeFramesSse2(codeWidth, frames, frameCount, samples, state);
        return;
    }
    size_t steps = frameCount / kLanes;
    decodeInBlocks(codeWidth, frames, steps, samples, state);
    size_t done = steps * kLanes;
    decodeFramesSse2(codeWidth, frames + done * codeWidth, frameCount - done, samples + done * kSamplesPerFrame, state);
}

}  // namespace tovrik
#endif
