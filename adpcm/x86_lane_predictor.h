// The frame-by-frame decoder's predictor on x86: the low 16-bit lane of a
// vector register, where saturating addition is one instruction. In an
// anonymous namespace, so each kernel's file compiles its own copy with its
// own instruction set (see frame_by_frame.h).
#pragma once

#include <emmintrin.h>

#include <cstdint>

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
