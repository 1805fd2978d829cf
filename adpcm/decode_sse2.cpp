// The SSE2 kernel: the frame-by-frame decoder (frame_by_frame.h) with the
// predictor in a 16-bit vector lane, where saturating addition is one
// instruction. Every x86-64 processor has SSE2; emscripten translates it
// to WebAssembly.
#include "adpcm/kernels.h"

#ifdef TOVRIK_SSE2_KERNEL
#include "adpcm/frame_by_frame.h"
#include "adpcm/x86_shared.h"

namespace tovrik {

void decodeFramesSse2(int codeWidth, const uint8_t* frames, size_t frameCount, int16_t* samples,
                      AdpcmState& state) {
    decodeFrameByFrame<LanePredictor>(codeWidth, frames, frameCount, samples, state);
}

}  // namespace tovrik
#endif
