/*
 * Turns known sample values into recorder frames by trying every code against a copy of the
 * decoder's state and keeping the nearest. The state then moves on exactly as a decoder's would,
 * so the optional decoded output is what decoding must give back. Eight codes of codeWidth bits
 * fill codeWidth bytes per frame. recorderFile puts a zeroed 512-byte header carrying only the
 * width in front of them, and testSignal makes the sample values.
 */
#include "tools/encoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "adpcm/adpcm.h"

namespace tovrik {
namespace {

// The strict < keeps the lowest code on ties; -1 stands for no candidate yet.
int nearestCode(int codeWidth, int16_t target, AdpcmState& state) {
    int best = 0;
    AdpcmState bestState;
    long bestError = -1;
    for (int code = 0; code < (1 << codeWidth); ++code) {
        AdpcmState trial = state;
        long error = std::labs(long{expandCode(codeWidth, code, trial)} - target);
        if (bestError < 0 || error < bestError) {
            best = code;
            bestState = trial;
            bestError = error;
        }
    }
    state = bestState;
    return best;
}

}  // namespace

std::vector<uint8_t> encodeFrames(int codeWidth, const std::vector<int16_t>& samples,
                                  std::vector<int16_t>* decoded) {
    std::vector<uint8_t> frames;
    AdpcmState state;
    // Rounds up: 20 samples make 3 frames, and the last 4 slots repeat sample 19. Empty input
    // makes no frames, so the index clamp below never meets size 0.
    size_t frameCount = (samples.size() + kSamplesPerFrame - 1) / kSamplesPerFrame;
    for (size_t f = 0; f < frameCount; ++f) {
        uint64_t bits = 0;
        for (size_t i = f * kSamplesPerFrame; i < (f + 1) * kSamplesPerFrame; ++i) {
            int16_t target = samples[std::min(i, samples.size() - 1)];
            // Eight codes of width w make 8w bits, at most 40 for width 5, so uint64_t holds a
            // frame.
            bits = (bits << codeWidth) | static_cast<uint64_t>(nearestCode(codeWidth, target, state));
            if (decoded) decoded->push_back(state.predictor);
        }
        // Top byte first: width 3 gives 24 bits sent as bits>>16, >>8, >>0.
        for (int b = codeWidth - 1; b >= 0; --b) frames.push_back(static_cast<uint8_t>(bits >> (8 * b)));
    }
    return frames;
}

std::vector<uint8_t> recorderFile(int codeWidth, const std::vector<uint8_t>& frames) {
    std::vector<uint8_t> file(512 + frames.size(), 0);
    file[0] = static_cast<uint8_t>(codeWidth);
    std::copy(frames.begin(), frames.end(), file.begin() + 512);
    return file;
}

std::vector<int16_t> testSignal(int sampleCount) {
    const double kPi = 3.14159265358979323846;
    std::vector<int16_t> samples(static_cast<size_t>(sampleCount));
    for (int n = 0; n < sampleCount; ++n) {
        double t = n / 8000.0;
        // The phase 100t + 150t² rises in frequency as 100 + 300t Hz.
        double chirp = std::sin(2 * kPi * (100 * t + 150 * t * t));  // 100 Hz rising
        double tones = std::sin(2 * kPi * 440 * t) + 0.5 * std::sin(2 * kPi * 1250 * t);
        // The peak is at most 3000 + 2500 × 1.5 = 6750, well inside int16_t.
        samples[static_cast<size_t>(n)] = static_cast<int16_t>(std::lround(3000 * chirp + 2500 * tones));
    }
    return samples;
}

}  // namespace tovrik
