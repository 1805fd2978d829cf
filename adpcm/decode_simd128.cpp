// The WebAssembly kernel (128-bit SIMD): the segment algorithm of
// segment_kernel.h in 16 byte lanes, one part. Built where the page's
// build turns SIMD128 on (web/CMakeLists.txt).
//
// Its vector units are what limits it: each code's difference is looked up
// whole with scalar loads, which run beside them on the load and integer
// units (kScalarDifferences); looking the 89 steps up with 16-entry
// swizzles, six a row for each byte, and forming the differences with
// shifts and masks was slower in node (docs/performance.md, "The page",
// has the figures).
#include "adpcm/kernels.h"

#ifdef TOVRIK_SIMD128_KERNEL
#include <wasm_simd128.h>

#include "adpcm/frame_by_frame.h"
#include "adpcm/segment_kernel.h"

namespace tovrik {
namespace {

// The value as it is, but out of the compiler's sight: LLVM would turn a
// vector constant made once per block back into a constant at every use,
// which V8 then builds anew each time, a few instructions apiece.
inline v128_t opaque(v128_t value) {
    __asm__("" : "+r"(value));
    return value;
}

struct Simd128 {
    static constexpr int kLanes = 16;
    using Vec = v128_t;

    static Vec load(const void* at) { return wasm_v128_load(at); }
    static void store(void* at, Vec v) { wasm_v128_store(at, v); }
    static Vec loadParts(const uint8_t* const at[1]) { return wasm_v128_load(at[0]); }
    static void storePart(int16_t* at, Vec v, size_t) { wasm_v128_store(at, v); }
    static Vec loadPattern(const Pattern& p) { return opaque(wasm_v128_load(p.b)); }
    static Vec splat8(int value) { return opaque(wasm_i8x16_splat(static_cast<int8_t>(value))); }
    static Vec splat16(int value) { return opaque(wasm_i16x8_splat(static_cast<int16_t>(value))); }

    static Vec add8(Vec a, Vec b) { return wasm_i8x16_add(a, b); }
    static Vec sub8(Vec a, Vec b) { return wasm_i8x16_sub(a, b); }
    static Vec addSat8(Vec a, Vec b) { return wasm_i8x16_add_sat(a, b); }
    static Vec max8(Vec a, Vec b) { return wasm_i8x16_max(a, b); }
    static Vec add16(Vec a, Vec b) { return wasm_i16x8_add(a, b); }
    static Vec sub16(Vec a, Vec b) { return wasm_i16x8_sub(a, b); }
    static Vec mul16(Vec a, Vec b) { return wasm_i16x8_mul(a, b); }
    static Vec addSatU16(Vec a, Vec b) { return wasm_u16x8_add_sat(a, b); }
    static Vec subSatU16(Vec a, Vec b) { return wasm_u16x8_sub_sat(a, b); }
    template <int N>
    static Vec shiftRight16(Vec v) { return wasm_u16x8_shr(v, N); }
    // All ones where the code's bit N is set: moved to the lane's top bit,
    // then spread by an arithmetic shift.
    template <int N>
    static Vec keepWhereBit(Vec value, Vec code16) {
        return wasm_v128_and(value, wasm_i16x8_shr(wasm_i16x8_shl(code16, 15 - N), 15));
    }
    static Vec bitAnd(Vec a, Vec b) { return wasm_v128_and(a, b); }
    static Vec bitOr(Vec a, Vec b) { return wasm_v128_or(a, b); }
    static Vec bitXor(Vec a, Vec b) { return wasm_v128_xor(a, b); }

    static Vec shuffleBytes(Vec table, Vec pattern) { return wasm_i8x16_swizzle(table, pattern); }
    static Vec narrow16(Vec a, Vec b) { return wasm_u8x16_narrow_i16x8(a, b); }
    static Vec interleaveLow8(Vec a, Vec b) {
        return wasm_i8x16_shuffle(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    }
    static Vec interleaveHigh8(Vec a, Vec b) {
        return wasm_i8x16_shuffle(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    }
    static Vec interleaveLow16(Vec a, Vec b) { return wasm_i16x8_shuffle(a, b, 0, 8, 1, 9, 2, 10, 3, 11); }
    static Vec interleaveHigh16(Vec a, Vec b) { return wasm_i16x8_shuffle(a, b, 4, 12, 5, 13, 6, 14, 7, 15); }
    static Vec interleaveLow32(Vec a, Vec b) { return wasm_i32x4_shuffle(a, b, 0, 4, 1, 5); }
    static Vec interleaveHigh32(Vec a, Vec b) { return wasm_i32x4_shuffle(a, b, 2, 6, 3, 7); }
    static Vec interleaveLow64(Vec a, Vec b) { return wasm_i64x2_shuffle(a, b, 0, 2); }
    static Vec interleaveHigh64(Vec a, Vec b) { return wasm_i64x2_shuffle(a, b, 1, 3); }

    static constexpr bool kScalarDifferences = true;
    struct StepTables {};
    static StepTables stepTables() { return {}; }
};

// The frame-by-frame decoder's predictor in the low 16-bit lane of a
// vector, where saturating addition is one instruction.
struct LanePredictor {
    v128_t lane;
    explicit LanePredictor(int16_t value) : lane(wasm_i16x8_splat(value)) {}
    int16_t value() const { return wasm_i16x8_extract_lane(lane, 0); }
    void add(int16_t half) { lane = wasm_i16x8_add_sat(lane, wasm_i16x8_splat(half)); }
};

}  // namespace

void decodeFramesSimd128(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                         AdpcmState& state) {
    SegmentKernel<Simd128>::decode(codeWidth, frames, frameCount, samples, state,
                                   decodeFrameByFrame<LanePredictor>);
}

}  // namespace tovrik
#endif
