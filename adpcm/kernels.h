// The decoder's kernels. decodeFrames runs the fastest one this machine
// supports, chosen once at start-up; every kernel gives the same samples,
// bit for bit. Tests and benchmarks may force one (useKernel).
//
// The kernels a build has are listed once, in the registry of decode.cpp,
// and which of them are compiled in is decided once, by CMakeLists.txt,
// which generates adpcm/built_kernels.h.
#pragma once

#include "adpcm/adpcm.h"
#include "adpcm/built_kernels.h"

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

// One row of the registry.
struct Kernel {
    DecoderKernel kind;
    const char* name;  // as TOVRIK_KERNEL and the tests name it
    FramesDecoder decode;
    bool (*runsHere)();  // this processor (and system) runs it
};

// The registry's rows: the kernels compiled into this build, in order of
// preference, the plainest first.
struct KernelList {
    const Kernel* first;
    const Kernel* last;
    const Kernel* begin() const { return first; }
    const Kernel* end() const { return last; }
};
KernelList builtKernels();

// The row of the kernel this machine runs by that name, or null.
const Kernel* runnableKernelNamed(const char* name);
const char* kernelName(DecoderKernel kernel);
// Compiled into this build and runnable on this processor.
bool kernelSupported(DecoderKernel kernel);
// The kernel decodeFrames runs unless told otherwise: the last runnable row.
DecoderKernel bestKernel();
// Makes decodeFrames and decodeFrame run the given supported kernel from now
// on (an unsupported one is ignored). For tests and benchmarks.
void useKernel(DecoderKernel kernel);

// The processor has AVX2 (and AVX), and the system saves the YMM
// registers (cpu_features.cpp).
bool processorRunsAvx2();
// The processor has AVX-512 F, BW and VBMI (and AVX), and the system saves
// the ZMM and mask registers (cpu_features.cpp).
bool processorRunsAvx512Vbmi();

// The kernels' entries, one in each kernel's file (decode_<name>.cpp),
// which defines nothing else another file could see. The build compiles
// only its kernels' files, and each file is guarded by its macro as well,
// so tools that read every file see the others empty.
void decodeFramesPortable(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                          AdpcmState& state);
void decodeFramesSse2(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                      AdpcmState& state);
void decodeFramesAvx2(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                      AdpcmState& state);
void decodeFramesAvx512(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                        AdpcmState& state);
void decodeFramesNeon(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                      AdpcmState& state);
void decodeFramesSimd128(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                         AdpcmState& state);

}  // namespace tovrik
