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
// The vector kernels (segment_kernel.h) each have a file of their own,
// built with their instruction set's compiler flags (CMakeLists.txt), and
// decode their short calls and last frames with their own copy of the
// frame-by-frame decoder. AVX2 and AVX-512 on x86-64 with GCC or Clang,
// chosen at run time by what the processor has; NEON on 64-bit ARM, where
// every processor has it; SIMD128 in WebAssembly built with it.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(TOVRIK_PORTABLE_DECODER)
#define TOVRIK_AVX2_KERNEL 1
#define TOVRIK_AVX512_KERNEL 1
#endif
#if defined(__aarch64__) && !defined(TOVRIK_PORTABLE_DECODER)
#define TOVRIK_NEON_KERNEL 1
#endif
#if defined(__wasm_simd128__) && !defined(TOVRIK_PORTABLE_DECODER)
#define TOVRIK_SIMD128_KERNEL 1
#endif

namespace tovrik {

using FramesDecoder = void (*)(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                               AdpcmState& state);

enum class DecoderKernel {
    Portable,  // plain C++: clamps with compares
    Sse2,      // the same scheme, the predictor in a 16-bit vector lane (saturating adds)
    Avx2,      // segments decoded side by side in 32 lanes (AVX2)
    Avx512,    // segments decoded side by side in 64 lanes (AVX-512 F, BW and VBMI)
    Neon,      // segments decoded side by side in 16 lanes (64-bit ARM's NEON)
    Simd128,   // segments decoded side by side in 16 lanes (WebAssembly's 128-bit SIMD)
};
constexpr DecoderKernel kDecoderKernels[] = {DecoderKernel::Portable, DecoderKernel::Sse2, DecoderKernel::Avx2,
                                             DecoderKernel::Avx512,   DecoderKernel::Neon, DecoderKernel::Simd128};

const char* kernelName(DecoderKernel kernel);
// Compiled into this build and runnable on this processor.
bool kernelSupported(DecoderKernel kernel);
// The kernel decodeFrames runs unless told otherwise.
DecoderKernel bestKernel();
// Makes decodeFrames and decodeFrame run the given supported kernel from now
// on (an unsupported one is ignored). For tests and benchmarks.
void useKernel(DecoderKernel kernel);

// The processor has AVX2 (and AVX), and the system saves the YMM
// registers (cpu_features.cpp).
bool processorRunsAvx2();
// The processor has AVX-512 F, BW and VBMI, and the system saves the ZMM
// and mask registers (cpu_features.cpp).
bool processorRunsAvx512Vbmi();

void decodeFramesPortable(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                          AdpcmState& state);
#ifdef TOVRIK_SSE2_KERNEL
void decodeFramesSse2(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                      AdpcmState& state);
#endif
#ifdef TOVRIK_AVX2_KERNEL
void decodeFramesAvx2(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                      AdpcmState& state);
#endif
#ifdef TOVRIK_AVX512_KERNEL
void decodeFramesAvx512(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                        AdpcmState& state);
#endif
#ifdef TOVRIK_NEON_KERNEL
void decodeFramesNeon(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                      AdpcmState& state);
#endif
#ifdef TOVRIK_SIMD128_KERNEL
void decodeFramesSimd128(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                         AdpcmState& state);
#endif

}  // namespace tovrik
