// Decoding speed per sample in WebAssembly, for each kernel the page's
// build has, on 32 MiB of random frames of each width in calls of 3072
// frames (the converter's run size), best of 9 passes; the closing lines
// give each kernel's speed-up over the frame-by-frame "sse2" path. Built
// with the page's decoder flags (and build-web's choice of kernels, from
// emcmake cmake -B build-web), for node:
//   NODE_PATH=/usr/share/nodejs emcc -O3 -msimd128 -msse2 -std=c++17 -I. \
//     -Ibuild-web/generated bench/wasm_decode_bench.cpp adpcm/decode.cpp \
//     adpcm/decode_portable.cpp adpcm/decode_sse2.cpp adpcm/decode_simd128.cpp \
//     adpcm/frame_tables.cpp adpcm/reference.cpp adpcm/cpu_features.cpp \
//     -sTOTAL_MEMORY=128MB \
//     -sSINGLE_FILE=1 -sENVIRONMENT=node -o wasm_bench.js && node wasm_bench.js
// or, with -sENVIRONMENT=web -o wasm_bench.js, from a page holding
// <script src="wasm_bench.js"></script>, whose console shows the lines.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "adpcm/kernels.h"

namespace {

constexpr size_t kBytes = size_t{32} << 20;
constexpr size_t kCallFrames = 3072;
constexpr int kPasses = 9;

double nanosecondsPerSample(int width, const std::vector<uint8_t>& data) {
    size_t frames = data.size() / width;
    std::vector<int16_t> samples(kCallFrames * tovrik::kSamplesPerFrame);
    double best = 1e30;
    for (int pass = 0; pass < kPasses; ++pass) {
        tovrik::AdpcmState state;
        auto start = std::chrono::steady_clock::now();
        for (size_t done = 0; done < frames; done += kCallFrames) {
            size_t count = std::min(kCallFrames, frames - done);
            tovrik::decodeFrames(width, data.data() + done * width, count, samples.data(), state);
        }
        std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / static_cast<double>(frames * tovrik::kSamplesPerFrame));
    }
    return best;
}

}  // namespace

int main() {
    std::mt19937 random(42);
    std::vector<uint8_t> data(kBytes);
    for (auto& b : data) b = static_cast<uint8_t>(random());
    for (int width = 3; width <= 5; ++width) {
        double frameByFrame = 0;
        for (const tovrik::Kernel& kernel : tovrik::builtKernels()) {
            if (!kernel.runsHere()) continue;
            tovrik::useKernel(kernel.kind);
            double perSample = nanosecondsPerSample(width, data);
            if (kernel.kind == tovrik::DecoderKernel::Sse2) frameByFrame = perSample;
            std::printf("%d-bit %s: %.2f ns/sample", width, kernel.name, perSample);
            if (frameByFrame > 0 && kernel.kind != tovrik::DecoderKernel::Sse2) {
                std::printf(", %.2f times sse2", frameByFrame / perSample);
            }
            std::printf("\n");
        }
    }
    tovrik::useKernel(tovrik::bestKernel());
}
