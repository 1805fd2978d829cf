// What the x86 kernels share: the frame-by-frame decoder's predictor in
// the low 16-bit lane of a vector register, where saturating addition is
// one instruction, and the inlining their vector layers ask for. In an
// anonymous namespace, so each kernel's file compiles its own copy with its
// own instruction set (see frame_by_frame.h).
#pragma once

#include <emmintrin.h>

#include <cstdint>

// Everything a vector layer does is inlined into its kernel: GCC for
// 64-bit Windows cannot keep 256- and 512-bit values passed on its stack
// aligned (GCC bug 54412).
#define TOVRIK_INLINE __attribute__((always_inline)) inline

namespace tovrik {
namespace {

struct LanePredictor {
    __m128i lane;
    explicit LanePredictor(int16_t value) : lane(_mm_cvtsi32_si128(static_cast<uint16_t>(value))) {}
    int16_t value() const { return static_cast<int16_t>(_mm_cvtsi128_si32(lane)); }
    void add(int16_t half) { lane = _mm_adds_epi16(lane, _mm_cvtsi32_si128(static_cast<uint16_t>(half))); }
};

}  // namespace
}  // namespace tovrik
