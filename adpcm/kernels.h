// The decoder's kernels. decodeFrames runs the fastest one this machine
// supports, chosen once at start-up; every kernel gives the same samples,
// bit for bit. Tests and benchmarks may force one (useKernel).
#pragma once

#include "adpcm/adpcm.h"

// Which kernels are compiled in. The portable one always is; the SSE2 one
// needs x86-64 or emscripten's translation of SSE2 to WebAssembly (never in
// a portable build).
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
// The WebAssembly kernel needs 128-bit SIMD, and hands calls too short for
// its 16 segments (and a call's last frames short of 16) to the SSE2
// kernel, so it is compiled only where that one is.
#if defined(TOVRIK_SSE2_KERNEL) && defined(__wasm_simd128__)
#define TOVRIK_SIMD128_KERNEL 1
#endif

namespace tovrik {

using FramesDecoder = void (*)(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                               AdpcmState& state);

enum class DecoderKernel {
    Portable,  // plain C++: clamps with compares
    Sse2,      // the same scheme, the predictor in a 16-bit vector lane (saturating adds)
    Avx512,    // segments decoded side by side in 64 lanes (AVX-512 F, BW and VBMI)
    Simd128,   // segments decoded side by side in 16 lanes (WebAssembly's 128-bit SIMD)
};
constexpr DecoderKernel kDecoderKernels[] = {DecoderKernel::Portable, DecoderKernel::Sse2, DecoderKernel::Avx512,
                                             DecoderKernel::Simd128};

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
#ifdef TOVRIK_SIMD128_KERNEL
void decodeFramesSimd128(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                         AdpcmState& state);
#endif

}  // namespace tovrik
