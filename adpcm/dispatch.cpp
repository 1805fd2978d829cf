// Which kernel decodeFrames runs: the fastest one the processor supports,
// chosen once, at start-up. Callers never see the choice.
#include "adpcm/kernels.h"

namespace tovrik {
namespace {

// Returns null for a kernel whose case is not compiled in (its macro undefined), and for Avx2,
// Neon and Simd128, which have no case here; kernelSupported relies on that null.
FramesDecoder decoderOf(DecoderKernel kernel) {
    switch (kernel) {
#ifdef TOVRIK_AVX512_KERNEL
        case DecoderKernel::Avx512: return &decodeFramesAvx512;
#endif
#ifdef TOVRIK_SSE2_KERNEL
        case DecoderKernel::Sse2: return &decodeFramesSse2;
#endif
        case DecoderKernel::Portable: return &decodeFramesPortable;
        default: return nullptr;
    }
}

// Set during static initialisation, before main; changed only by useKernel.
FramesDecoder chosenDecoder = decoderOf(bestKernel());

}  // namespace

const char* kernelName(DecoderKernel kernel) {
    switch (kernel) {
        case DecoderKernel::Portable: return "portable";
        case DecoderKernel::Sse2: return "sse2";
        case DecoderKernel::Avx512: return "avx512";
    }
    // Reached by Avx2, Neon, Simd128 and any value outside the listed cases.
    return "?";
}

bool kernelSupported(DecoderKernel kernel) {
    if (decoderOf(kernel) == nullptr) return false;
    // Only Avx512 needs a processor check here; any other kernel with an entry counts as runnable.
    return kernel != DecoderKernel::Avx512 || processorRunsAvx512Vbmi();
}

// Tries the fastest first; Portable's entry is unconditional, so it is the fallback.
DecoderKernel bestKernel() {
    if (kernelSupported(DecoderKernel::Avx512)) return DecoderKernel::Avx512;
    if (kernelSupported(DecoderKernel::Sse2)) return DecoderKernel::Sse2;
    return DecoderKernel::Portable;
}

void useKernel(DecoderKernel kernel) {
    // Ignoring unsupported kernels keeps chosenDecoder from ever becoming null.
    if (kernelSupported(kernel)) chosenDecoder = decoderOf(kernel);
}

void decodeFrames(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                  AdpcmState& state) {
    chosenDecoder(codeWidth, frames, frameCount, samples, state);
}

void decodeFrame(int codeWidth, const uint8_t* frame, int16_t* samples, AdpcmState& state) {
    // One frame is just a frameCount of 1 through the same kernel.
    chosenDecoder(codeWidth, frame, 1, samples, state);
}

}  // namespace tovrik
