// Decoding speed per sample, shipped decoder beside the plain reference, for
// each code width; the closing lines give the reference/shipped ratios.
//   cmake -S . -B build-bench -DTOVRIK_BENCH=ON && cmake --build build-bench
//   ./build-bench/bench/tovrik_decode_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "adpcm/adpcm.h"

namespace {

constexpr size_t kFrames = 1 << 16;

std::vector<uint8_t> randomFrames(int width) {
    std::mt19937 random(42);
    std::vector<uint8_t> data(kFrames * width);
    for (auto& b : data) b = static_cast<uint8_t>(random());
    return data;
}

using FrameDecoder = void (*)(int, const uint8_t*, int16_t*, tovrik::AdpcmState&);

void decodeAll(FrameDecoder decoder, int width, const std::vector<uint8_t>& data, int16_t* samples) {
    tovrik::AdpcmState adpcm;
    if (decoder == nullptr) {  // the shipped decoder, given all frames at once as the converter does
        tovrik::decodeFrames(width, data.data(), kFrames, samples, adpcm);
        return;
    }
    for (size_t f = 0; f < kFrames; ++f) decoder(width, data.data() + f * width, samples + f * 8, adpcm);
}

void measure(benchmark::State& state, FrameDecoder decoder) {
    int width = static_cast<int>(state.range(0));
    auto data = randomFrames(width);
    std::vector<int16_t> samples(kFrames * tovrik::kSamplesPerFrame);
    for (auto _ : state) {
        decodeAll(decoder, width, data, samples.data());
        benchmark::DoNotOptimize(samples.data());
    }
    state.counters["ns/sample"] = benchmark::Counter(
        static_cast<double>(state.iterations() * samples.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void shipped(benchmark::State& state) { measure(state, nullptr); }
void reference(benchmark::State& state) { measure(state, &tovrik::decodeFrameReference); }

BENCHMARK(shipped)->Arg(3)->Arg(4)->Arg(5);
BENCHMARK(reference)->Arg(3)->Arg(4)->Arg(5);

// Collects each run's time per sample so the ratios can be printed last.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) perSample_[run.benchmark_name()] = run.counters.at("ns/sample");
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (int width = 3; width <= 5; ++width) {
            std::string arg = "/" + std::to_string(width);
            std::printf("%d-bit: shipped %.2f ns/sample, reference %.2f ns/sample, %.1fx faster\n", width,
                        perSample_["shipped" + arg] * 1e9, perSample_["reference" + arg] * 1e9,
                        perSample_["reference" + arg] / perSample_["shipped" + arg]);
        }
    }

private:
    std::map<std::string, double> perSample_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
