// Decoding speed per sample for each code width: the plain reference
// decoder and every decoder kernel this machine supports (the present
// decoder is "sse2"), each given all frames in one call as the converter
// gives its runs. The closing lines give each kernel's speed-up.
//   cmake -S . -B build-bench -DTOVRIK_BENCH=ON && cmake --build build-bench
//   ./build-bench/bench/tovrik_decode_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "adpcm/kernels.h"

namespace {

// Each timed call decodes this many frames, 65536, at once, so one iteration turns kFrames × width
// bytes into kFrames × kSamplesPerFrame samples.
constexpr size_t kFrames = 1 << 16;

std::vector<uint8_t> randomFrames(int width) {
    // The fixed seed gives the reference and every kernel the same bytes for a width, so their
    // times compare like for like.
    std::mt19937 random(42);
    std::vector<uint8_t> data(kFrames * width);
    for (auto& b : data) b = static_cast<uint8_t>(random());
    return data;
}

template <class Decode>
void measure(benchmark::State& state, Decode decode) {
    int width = static_cast<int>(state.range(0));
    auto data = randomFrames(width);
    std::vector<int16_t> samples(kFrames * tovrik::kSamplesPerFrame);
    for (auto _ : state) {
        // A fresh decoder state for each iteration, so every pass starts from the same state
        // rather than where the last pass ended.
        tovrik::AdpcmState adpcm;
        decode(width, data.data(), samples.data(), adpcm);
        benchmark::DoNotOptimize(samples.data());
    }
    // A rate of samples per second, inverted, is seconds per sample. Finalize turns it into
    // nanoseconds.
    state.counters["ns/sample"] = benchmark::Counter(
        static_cast<double>(state.iterations() * samples.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void reference(benchmark::State& state) {
    measure(state, [](int width, const uint8_t* data, int16_t* samples, tovrik::AdpcmState& adpcm) {
        for (size_t f = 0; f < kFrames; ++f) {
            tovrik::decodeFrameReference(width, data + f * width, samples + f * tovrik::kSamplesPerFrame, adpcm);
        }
    });
}

void kernel(benchmark::State& state, tovrik::DecoderKernel which) {
    // decodeFrames runs whichever kernel was chosen last. The best kernel is put back afterwards,
    // so nothing later is left on the one measured here.
    tovrik::useKernel(which);
    measure(state, [](int width, const uint8_t* data, int16_t* samples, tovrik::AdpcmState& adpcm) {
        tovrik::decodeFrames(width, data, kFrames, samples, adpcm);
    });
    tovrik::useKernel(tovrik::bestKernel());
}

// Collects each run's time per sample (the median when repeated) so the
// comparison can be printed last.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            // With --benchmark_repetitions, the median stands for the name.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            // Runs are keyed by their full name, such as "reference/4", which is the benchmark's
            // name, a slash and its width argument.
            perSample_[run.run_name.str()] = run.counters.at("ns/sample") * 1e9;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // A table with one row per width, one column for the reference and one for each kernel in
        // the order addKernel received them.
        std::printf("\n| Width | reference | %s |\n|---|---|", kernelColumns(" | ").c_str());
        for (size_t i = 0; i < kernels_.size(); ++i) std::printf("---|");
        std::printf("\n");
        for (int width = 3; width <= 5; ++width) {
            std::string arg = "/" + std::to_string(width);
            double plain = measured("reference" + arg);
            std::printf("| %d-bit |", width);
            if (plain > 0) std::printf(" %.2f |", plain);
            else std::printf(" - |");
            for (const auto& name : kernels_) {
                double fast = measured(name + arg);
                // A run missing from the map reads as 0 and prints "-". With a reference of 2.00
                // and a kernel of 0.50 ns per sample, this prints "0.50 (4.0x)".
                if (fast <= 0) std::printf(" - |");
                else if (plain > 0) std::printf(" %.2f (%.1fx) |", fast, plain / fast);
                else std::printf(" %.2f |", fast);
            }
            std::printf("\n");
        }
        std::printf("ns per sample (speed-up over the reference; - where --benchmark_filter left it out)\n");
    }
    void addKernel(const std::string& name) { kernels_.push_back(name); }

private:
    // 0 stands for "not run", since a measured time is always positive.
    double measured(const std::string& run) const {
        auto found = perSample_.find(run);
        return found == perSample_.end() ? 0 : found->second;
    }
    std::string kernelColumns(const char* separator) const {
        std::string columns;
        for (const auto& name : kernels_) columns += (columns.empty() ? "" : separator) + name;
        return columns;
    }
    std::map<std::string, double> perSample_;
    std::vector<std::string> kernels_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RegisterBenchmark("reference", reference)->Arg(3)->Arg(4)->Arg(5);
    for (const tovrik::Kernel& which : tovrik::builtKernels()) {
        if (!which.runsHere()) continue;
        reporter.addKernel(which.name);
        // Only kernels this processor can run are registered and given a column. Each gets widths
        // 3, 4 and 5, the same arguments as the reference.
        benchmark::RegisterBenchmark(which.name, kernel, which.kind)->Arg(3)->Arg(4)->Arg(5);
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
