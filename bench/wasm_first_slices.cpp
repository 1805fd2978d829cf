// How fast a freshly loaded WebAssembly module decodes, slice by slice, as
// the page's worker feeds it: 32 MiB of random 4-bit frames in 4 MiB
// slices, each decoded in calls of 3072 frames. An engine starts a module
// in its interpreter or baseline compiler and moves the kernel to its
// optimizing compiler only after counting calls and loops, on a compiler
// thread of lower priority; until then the SIMD128 kernel gains little
// over plain code. Arguments: the kernel to force (as kernelName prints
// it; default the best), how many warm-up calls to make on zero frames
// first, and how many milliseconds to wait after them (as a person takes
// to choose a file). Built with the page's decoder for JavaScriptCore's
// shell (jsc, from Debian's libjavascriptcoregtk-4.0-bin, WebKit's engine),
// with build-web's choice of kernels (emcmake cmake -B build-web):
//   NODE_PATH=/usr/share/nodejs emcc -O3 -msimd128 -msse2 -std=c++17 -I. \
//     -Ibuild-web/generated bench/wasm_first_slices.cpp adpcm/decode.cpp \
//     adpcm/decode_portable.cpp adpcm/decode_sse2.cpp adpcm/decode_simd128.cpp \
//     adpcm/frame_tables.cpp adpcm/reference.cpp adpcm/cpu_features.cpp \
//     -sTOTAL_MEMORY=128MB \
//     -sSINGLE_FILE=1 -sENVIRONMENT=shell -o first_slices.js
//   jsc first_slices.js -- simd128 64 1500
// (with -sENVIRONMENT=node, `node first_slices.js simd128 64 1500`).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "adpcm/kernels.h"

namespace {

constexpr int kWidth = 4;
constexpr size_t kSliceBytes = size_t{4} << 20;
constexpr int kSlices = 8;
constexpr size_t kCallFrames = 3072;
constexpr size_t kWarmUpFrames = 4096;

double milliseconds() {
    using Ms = std::chrono::duration<double, std::milli>;
    return Ms(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void forceKernel(const char* name) {
    if (const tovrik::Kernel* kernel = tovrik::runnableKernelNamed(name)) {
        tovrik::useKernel(kernel->kind);
        return;
    }
    std::fprintf(stderr, "no kernel %s here\n", name);
    std::exit(1);
}

// What the page can do while the person chooses a file: run the kernel on
// silence until the engine has seen it called often.
void warmUp(int calls, std::vector<int16_t>& samples) {
    std::vector<uint8_t> zeros(kWarmUpFrames * 5);
    for (int call = 0; call < calls; ++call) {
        for (int width = 3; width <= 5; ++width) {
            tovrik::AdpcmState state;
            tovrik::decodeFrames(width, zeros.data(), kWarmUpFrames, samples.data(), state);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* kernel = argc > 1 ? argv[1] : tovrik::kernelName(tovrik::bestKernel());
    int warmUpCalls = argc > 2 ? std::atoi(argv[2]) : 0;
    double waitMs = argc > 3 ? std::atof(argv[3]) : 0;
    forceKernel(kernel);
    std::mt19937 random(42);
    std::vector<uint8_t> data(kSliceBytes * kSlices);
    for (auto& b : data) b = static_cast<uint8_t>(random());
    std::vector<int16_t> samples(kWarmUpFrames * tovrik::kSamplesPerFrame);

    double start = milliseconds();
    warmUp(warmUpCalls, samples);
    double warmedAt = milliseconds();
    while (milliseconds() < warmedAt + waitMs) {
    }
    if (warmUpCalls > 0) std::printf("warm-up: %d calls in %.1f ms\n", warmUpCalls, warmedAt - start);

    tovrik::AdpcmState state;
    double total = 0;
    constexpr size_t kSliceFrames = kSliceBytes / kWidth;
    for (int slice = 0; slice < kSlices; ++slice) {
        const uint8_t* frames = data.data() + slice * kSliceBytes;
        double sliceStart = milliseconds();
        for (size_t done = 0; done < kSliceFrames; done += kCallFrames) {
            size_t count = std::min(kCallFrames, kSliceFrames - done);
            tovrik::decodeFrames(kWidth, frames + done * kWidth, count, samples.data(), state);
        }
        double took = milliseconds() - sliceStart;
        total += took;
        std::printf("%s slice %d: %.1f ms, %.2f ns/sample\n", kernel, slice, took,
                    took * 1e6 / (kSliceFrames * tovrik::kSamplesPerFrame));
    }
    std::printf("%s, 32 MiB: %.1f ms\n", kernel, total);
}
