// Every decoder kernel this machine supports, forced in turn, against the
// plain reference on arbitrary frames: byte 0 picks the width and the size
// of each call, bytes 1-3 the starting state, the rest are frames. Stops at
// the first sample or state that differs.
#include <cstdlib>
#include <vector>

#include "adpcm/kernels.h"

namespace {

using tovrik::AdpcmState;
using tovrik::kSamplesPerFrame;

void checkKernel(int width, size_t callFrames, const uint8_t* data, size_t frames, AdpcmState start,
                 const std::vector<int16_t>& expected, AdpcmState expectedEnd) {
    std::vector<int16_t> samples(frames * kSamplesPerFrame);
    AdpcmState state = start;
    for (size_t done = 0; done < frames; done += callFrames) {
        size_t count = frames - done < callFrames ? frames - done : callFrames;
        tovrik::decodeFrames(width, data + done * width, count, samples.data() + done * kSamplesPerFrame, state);
    }
    if (samples != expected) std::abort();
    if (state.predictor != expectedEnd.predictor || state.index != expectedEnd.index) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    int width = 3 + data[0] % 3;
    size_t callFrames = 1 + static_cast<size_t>(data[0] / 3) * 61;  // 1 to 5186 frames per call
    AdpcmState start{static_cast<int16_t>(data[1] | (data[2] << 8)),
                     static_cast<int8_t>(data[3] % tovrik::kStepCount)};
    data += 4;
    size -= 4;
    size_t frames = size / width;
    AdpcmState end = start;
    std::vector<int16_t> expected(frames * kSamplesPerFrame);
    for (size_t f = 0; f < frames; ++f) {
        tovrik::decodeFrameReference(width, data + f * width, expected.data() + f * kSamplesPerFrame, end);
    }
    for (const tovrik::Kernel& kernel : tovrik::builtKernels()) {
        if (!kernel.runsHere()) continue;
        tovrik::useKernel(kernel.kind);
        checkKernel(width, callFrames, data, frames, start, expected, end);
    }
    tovrik::useKernel(tovrik::bestKernel());
    return 0;
}
