// The portable and SSE2 kernels (the frame-by-frame decoder of
// frame_by_frame.h) and the choice of kernel at start-up; each vector
// kernel has a file of its own (decode_avx2.cpp, decode_avx512.cpp,
// decode_neon.cpp, decode_simd128.cpp).
#include <atomic>

#include "adpcm/frame_by_frame.h"
#include "adpcm/kernels.h"

#ifdef TOVRIK_SSE2_KERNEL
#include "adpcm/x86_lane_predictor.h"
#endif

namespace tovrik {

void decodeFramesPortable(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                          AdpcmState& state) {
    decodeFrameByFrame<PlainPredictor>(codeWidth, frames, frameCount, samples, state);
}

#ifdef TOVRIK_SSE2_KERNEL
void decodeFramesSse2(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                      AdpcmState& state) {
    decodeFrameByFrame<LanePredictor>(codeWidth, frames, frameCount, samples, state);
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
#ifdef TOVRIK_AVX2_KERNEL
        case DecoderKernel::Avx2: return &decodeFramesAvx2;
#endif
#ifdef TOVRIK_NEON_KERNEL
        case DecoderKernel::Neon: return &decodeFramesNeon;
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
        case DecoderKernel::Avx2: return "avx2";
        case DecoderKernel::Avx512: return "avx512";
        case DecoderKernel::Neon: return "neon";
        case DecoderKernel::Simd128: return "simd128";
    }
    return "?";
}

bool kernelSupported(DecoderKernel kernel) {
    if (decoderOf(kernel) == nullptr) return false;
#ifdef TOVRIK_AVX512_KERNEL
    if (kernel == DecoderKernel::Avx512) return processorRunsAvx512Vbmi();
#endif
#ifdef TOVRIK_AVX2_KERNEL
    if (kernel == DecoderKernel::Avx2) return processorRunsAvx2();
#endif
    return true;
}

DecoderKernel bestKernel() {
    if (kernelSupported(DecoderKernel::Avx512)) return DecoderKernel::Avx512;
    if (kernelSupported(DecoderKernel::Avx2)) return DecoderKernel::Avx2;
    if (kernelSupported(DecoderKernel::Neon)) return DecoderKernel::Neon;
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
