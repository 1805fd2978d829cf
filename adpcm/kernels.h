// The decoder's kernels. decodeFrames runs the fastest one this machine
// supports, chosen once at start-up; every kernel gives the same samples,
// bit for bit. Tests and benchmarks may force one (useKernel).
#pragma once

#include "adpcm/adpcm.h"

// Which kernels are compiled in. The portable one always is; the others
// need x86-64 (never in a portable build, nor in WebAssembly).
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(TOVRIK_PORTABLE_DECODER)
#define TOVRIK_SSE2_KERNEL 1
#endif
// The AVX-512 kernel is compiled for its target by function attributes,
// which GCC and Clang understand; the rest of the build keeps its flags.
// It hands calls too short for its segments to the SSE2 kernel, so it is
// compiled only where that one is.
#if defined(TOVRIK_SSE2_KERNEL) && defined(__x86_64__) && \
    ((defined(__clang__) && __clang_major__ >= 8) || (!defined(__clang__) && defined(__GNUC__) && __GNUC__ >= 8))
#define TOVRIK_AVX512_KERNEL 1
#endif

namespace tovrik {

using FramesDecoder = void (*)(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                               AdpcmState& state);

enum class DecoderKernel {
    Portable,  // plain C++: clamps with compares
    Sse2,      // the same scheme, the predictor in a 16-bit vector lane (saturating adds)
    Avx512,    // segments decoded side by side in 64 lanes (AVX-512 F, BW and VBMI)
};
constexpr DecoderKernel kDecoderKernels[] = {DecoderKernel::Portable, DecoderKernel::Sse2, DecoderKernel::Avx512};

const char* kernelName(DecoderKernel kernel);
// Compiled into this build and runnable on this processor.
bool kernelSupported(DecoderKernel kernel);
// The kernel decodeFrames runs unless told otherwise.
DecoderKernel bestKernel();
// Makes decodeFrames and decodeFrame run the given supported kernel from now
// on (an unsupported one is ignored). For tests and benchmarks.
void useKernel(DecoderKernel kernel);

// The processor has AVX-512 F, BW and VBMI, and the system saves the ZMM
// and mask registers (cpu_features.cpp).
bool processorRunsAvx512Vbmi();

void decodeFramesPortable(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                          AdpcmState& state);
#ifdef TOVRIK_SSE2_KERNEL
void decodeFramesSse2(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                      AdpcmState& state);
#endif
#ifdef TOVRIK_AVX512_KERNEL
void decodeFramesAvx512(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                        AdpcmState& state);
#endif

}  // namespace tovrik
