// The registry of the decoder's kernels and the choice among them. Each
// kernel has a file of its own (decode_<name>.cpp); adding one is mostly a
// row here and its file (docs/internals.md has the whole list).
#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>

#include "adpcm/kernels.h"

namespace tovrik {
namespace {

bool always() { return true; }

// Every kernel this build has, in order of preference, the plainest first
// (TOVRIK_KERNEL's refusal lists them in this order): bestKernel takes the
// last row this processor runs.
constexpr Kernel kRegistry[] = {
    {DecoderKernel::Portable, "portable", &decodeFramesPortable, &always},
#ifdef TOVRIK_SSE2_KERNEL
    {DecoderKernel::Sse2, "sse2", &decodeFramesSse2, &always},
#endif
#ifdef TOVRIK_SIMD128_KERNEL
    {DecoderKernel::Simd128, "simd128", &decodeFramesSimd128, &always},
#endif
#ifdef TOVRIK_NEON_KERNEL
    {DecoderKernel::Neon, "neon", &decodeFramesNeon, &always},
#endif
#ifdef TOVRIK_AVX2_KERNEL
    {DecoderKernel::Avx2, "avx2", &decodeFramesAvx2, &processorRunsAvx2},
#endif
#ifdef TOVRIK_AVX512_KERNEL
    {DecoderKernel::Avx512, "avx512", &decodeFramesAvx512, &processorRunsAvx512Vbmi},
#endif
};

const Kernel* rowOf(DecoderKernel kind) {
    const Kernel* row = std::find_if(std::begin(kRegistry), std::end(kRegistry),
                                     [kind](const Kernel& kernel) { return kernel.kind == kind; });
    return row != std::end(kRegistry) ? row : nullptr;
}

const Kernel& bestRow() {
    const Kernel* best = &kRegistry[0];  // the portable kernel runs anywhere
    for (const Kernel& kernel : kRegistry) {
        if (kernel.runsHere()) best = &kernel;
    }
    return *best;
}

// Set during static initialisation, before main; changed only by useKernel.
// Atomic, so a test or benchmark switching kernels while another thread
// decodes is never a data race; relaxed, since each kernel stands alone
// (its tables are constants) and nothing else is published with it.
std::atomic<FramesDecoder> chosenDecoder{bestRow().decode};

}  // namespace

KernelList builtKernels() {
    return KernelList{std::begin(kRegistry), std::end(kRegistry)};
}

const Kernel* runnableKernelNamed(const char* name) {
    const Kernel* row = std::find_if(std::begin(kRegistry), std::end(kRegistry), [name](const Kernel& kernel) {
        return std::strcmp(kernel.name, name) == 0 && kernel.runsHere();
    });
    return row != std::end(kRegistry) ? row : nullptr;
}

const char* kernelName(DecoderKernel kind) {
    const Kernel* kernel = rowOf(kind);
    return kernel != nullptr ? kernel->name : "?";
}

bool kernelSupported(DecoderKernel kind) {
    const Kernel* kernel = rowOf(kind);
    return kernel != nullptr && kernel->runsHere();
}

DecoderKernel bestKernel() {
    return bestRow().kind;
}

void useKernel(DecoderKernel kind) {
    if (kernelSupported(kind)) chosenDecoder.store(rowOf(kind)->decode, std::memory_order_relaxed);
}

void decodeFrames(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                  AdpcmState& state) {
    chosenDecoder.load(std::memory_order_relaxed)(codeWidth, frames, frameCount, samples, state);
}

void decodeFrame(int codeWidth, const uint8_t* frame, int16_t* samples, AdpcmState& state) {
    chosenDecoder.load(std::memory_order_relaxed)(codeWidth, frame, 1, samples, state);
}

}  // namespace tovrik
