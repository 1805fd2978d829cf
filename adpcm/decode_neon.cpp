// The NEON kernel for 64-bit ARM: the segment algorithm of
// segment_kernel.h in 16 byte lanes, one part. Every 64-bit ARM
// processor has NEON, so a 64-bit ARM build always has it (CMakeLists.txt).
//
// NEON's four-register table look-up covers 64 entries, and its extending
// form leaves a lane alone when its index is past them: two instructions
// look up all 128 offset indices' step bytes.
#include "adpcm/kernels.h"

#ifdef TOVRIK_NEON_KERNEL
#include <arm_neon.h>

#include "adpcm/frame_by_frame.h"
#include "adpcm/segment_kernel.h"

namespace tovrik {
namespace {

struct Neon {
    static constexpr int kLanes = 16;
    static constexpr bool kScalarDifferences = false;
    using Vec = uint8x16_t;

    static uint16x8_t u16(Vec v) { return vreinterpretq_u16_u8(v); }
    static int16x8_t s16(Vec v) { return vreinterpretq_s16_u8(v); }
    static int8x16_t s8(Vec v) { return vreinterpretq_s8_u8(v); }
    static Vec bytes(uint16x8_t v) { return vreinterpretq_u8_u16(v); }
    static Vec bytes(int16x8_t v) { return vreinterpretq_u8_s16(v); }
    static Vec bytes(int8x16_t v) { return vreinterpretq_u8_s8(v); }

    static Vec load(const void* at) { return vld1q_u8(static_cast<const uint8_t*>(at)); }
    static void store(void* at, Vec v) { vst1q_u8(static_cast<uint8_t*>(at), v); }
    static Vec loadParts(const uint8_t* const at[1]) { return vld1q_u8(at[0]); }
    static void storePart(int16_t* at, Vec v, size_t) { vst1q_s16(at, s16(v)); }
    static Vec loadPattern(const Pattern& p) { return vld1q_u8(p.b); }
    static Vec splat8(int value) { return vdupq_n_u8(static_cast<uint8_t>(value)); }
    static Vec splat16(int value) { return bytes(vdupq_n_u16(static_cast<uint16_t>(value))); }

    static Vec add8(Vec a, Vec b) { return vaddq_u8(a, b); }
    static Vec sub8(Vec a, Vec b) { return vsubq_u8(a, b); }
    static Vec addSat8(Vec a, Vec b) { return bytes(vqaddq_s8(s8(a), s8(b))); }
    static Vec max8(Vec a, Vec b) { return bytes(vmaxq_s8(s8(a), s8(b))); }
    static Vec add16(Vec a, Vec b) { return bytes(vaddq_u16(u16(a), u16(b))); }
    static Vec sub16(Vec a, Vec b) { return bytes(vsubq_u16(u16(a), u16(b))); }
    static Vec mul16(Vec a, Vec b) { return bytes(vmulq_u16(u16(a), u16(b))); }
    static Vec addSatU16(Vec a, Vec b) { return bytes(vqaddq_u16(u16(a), u16(b))); }
    static Vec subSatU16(Vec a, Vec b) { return bytes(vqsubq_u16(u16(a), u16(b))); }
    template <int N>
    static Vec shiftRight16(Vec v) {
        if constexpr (N == 0) return v;  // the instruction shifts by 1 to 16
        else return bytes(vshrq_n_u16(u16(v), N));
    }
    template <int N>
    static Vec keepWhereBit(Vec value, Vec code16) {
        return bytes(vandq_u16(u16(value), vtstq_u16(u16(code16), vdupq_n_u16(1 << N))));
    }
    static Vec bitAnd(Vec a, Vec b) { return vandq_u8(a, b); }
    static Vec bitOr(Vec a, Vec b) { return vorrq_u8(a, b); }
    static Vec bitXor(Vec a, Vec b) { return veorq_u8(a, b); }

    static Vec shuffleBytes(Vec table, Vec pattern) { return vqtbl1q_u8(table, pattern); }
    // The 16-bit lanes' low bytes: values below 256 lose nothing.
    static Vec narrow16(Vec a, Vec b) { return vuzp1q_u8(a, b); }
    static Vec interleaveLow8(Vec a, Vec b) { return vzip1q_u8(a, b); }
    static Vec interleaveHigh8(Vec a, Vec b) { return vzip2q_u8(a, b); }
    static Vec interleaveLow16(Vec a, Vec b) { return bytes(vzip1q_u16(u16(a), u16(b))); }
    static Vec interleaveHigh16(Vec a, Vec b) { return bytes(vzip2q_u16(u16(a), u16(b))); }
    static Vec interleaveLow32(Vec a, Vec b) {
        return vreinterpretq_u8_u32(vzip1q_u32(vreinterpretq_u32_u8(a), vreinterpretq_u32_u8(b)));
    }
    static Vec interleaveHigh32(Vec a, Vec b) {
        return vreinterpretq_u8_u32(vzip2q_u32(vreinterpretq_u32_u8(a), vreinterpretq_u32_u8(b)));
    }
    static Vec interleaveLow64(Vec a, Vec b) {
        return vreinterpretq_u8_u64(vzip1q_u64(vreinterpretq_u64_u8(a), vreinterpretq_u64_u8(b)));
    }
    static Vec interleaveHigh64(Vec a, Vec b) {
        return vreinterpretq_u8_u64(vzip2q_u64(vreinterpretq_u64_u8(a), vreinterpretq_u64_u8(b)));
    }

    // The 128 offset indices' step bytes, as two 64-entry tables each.
    struct StepTables {
        uint8x16x4_t low[2], high[2];
    };
    static StepTables stepTables() {
        return StepTables{{vld1q_u8_x4(kStepBytes.low), vld1q_u8_x4(kStepBytes.low + 64)},
                          {vld1q_u8_x4(kStepBytes.high), vld1q_u8_x4(kStepBytes.high + 64)}};
    }
    static void lookUpSteps(const StepTables& tables, Vec index, Vec& low, Vec& high) {
        Vec upper = vsubq_u8(index, vdupq_n_u8(64));  // past 63 for the lower table's indices
        low = vqtbx4q_u8(vqtbl4q_u8(tables.low[0], index), tables.low[1], upper);
        high = vqtbx4q_u8(vqtbl4q_u8(tables.high[0], index), tables.high[1], upper);
    }
};

// The frame-by-frame decoder's predictor: 64-bit ARM adds with 16-bit
// saturation in one instruction.
struct SaturatingPredictor {
    int16_t sample;
    explicit SaturatingPredictor(int16_t value) : sample(value) {}
    int16_t value() const { return sample; }
    void add(int16_t half) { sample = vqaddh_s16(sample, half); }
};

}  // namespace

void decodeFramesNeon(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                      AdpcmState& state) {
    SegmentKernel<Neon>::decode(codeWidth, frames, frameCount, samples, state,
                                decodeFrameByFrame<SaturatingPredictor>);
}

}  // namespace tovrik
#endif
