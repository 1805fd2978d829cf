// The portable kernel: the frame-by-frame decoder (frame_by_frame.h) in
// plain C++, for any processor.
#include "adpcm/frame_by_frame.h"
#include "adpcm/kernels.h"

namespace tovrik {
namespace {

// The plain way to add with 16-bit saturation: compares.
struct PlainPredictor {
    int32_t sample;
    explicit PlainPredictor(int16_t value) : sample(value) {}
    int16_t value() const { return static_cast<int16_t>(sample); }
    void add(int16_t half) {
        int32_t sum = sample + half;
        sample = sum > 32767 ? 32767 : (sum < -32768 ? -32768 : sum);
    }
};

}  // namespace

void decodeFramesPortable(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                          AdpcmState& state) {
    decodeFrameByFrame<PlainPredictor>(codeWidth, frames, frameCount, samples, state);
}

}  // namespace tovrik
