// The shipped decoder against the plain reference on arbitrary frames:
// byte 0 picks the width, bytes 1-3 the starting state, the rest are
// frames. Stops at the first sample or state that differs.
#include <cstdlib>

#include "adpcm/adpcm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    int width = 3 + data[0] % 3;
    tovrik::AdpcmState start{static_cast<int16_t>(data[1] | (data[2] << 8)),
                             static_cast<int8_t>(data[3] % tovrik::kStepCount)};
    data += 4;
    size -= 4;
    size_t frames = size / width;
    tovrik::AdpcmState fast = start, plain = start;
    int16_t fastSamples[tovrik::kSamplesPerFrame * 64];
    int16_t plainSamples[tovrik::kSamplesPerFrame];
    for (size_t done = 0; done < frames; done += 64) {
        size_t batch = frames - done < 64 ? frames - done : 64;
        tovrik::decodeFrames(width, data + done * width, batch, fastSamples, fast);
        for (size_t f = 0; f < batch; ++f) {
            tovrik::decodeFrameReference(width, data + (done + f) * width, plainSamples, plain);
            for (int i = 0; i < tovrik::kSamplesPerFrame; ++i) {
                if (fastSamples[f * tovrik::kSamplesPerFrame + i] != plainSamples[i]) std::abort();
            }
        }
        if (fast.predictor != plain.predictor || fast.index != plain.index) std::abort();
    }
    return 0;
}
