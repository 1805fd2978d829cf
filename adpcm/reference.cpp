// The decoder written out code by code, exactly as the recorder's scheme is
// defined. The shipped decoder is checked against this one.
#include "adpcm/adpcm.h"

namespace tovrik {
namespace {

// The frame's bytes are one big-endian bit string cut into eight codes.
int codeAt(int codeWidth, const uint8_t* frame, int position) {
    int firstBit = position * codeWidth;
    int code = 0;
    for (int bit = firstBit; bit < firstBit + codeWidth; ++bit) {
        code = (code << 1) | ((frame[bit / 8] >> (7 - bit % 8)) & 1);
    }
    return code;
}

}  // namespace

int16_t expandCode(int codeWidth, int code, AdpcmState& state) {
    int signBit = 1 << (codeWidth - 1);
    int step = kStepTable[state.index];
    state.index = static_cast<int8_t>(clampIndex(state.index + indexAdjustTable(codeWidth)[code]));
    int diff = codeDifference(codeWidth, step, code & (signBit - 1));
    int predictor = state.predictor + ((code & signBit) ? -diff : diff);
    predictor = predictor > 32767 ? 32767 : (predictor < -32768 ? -32768 : predictor);
    state.predictor = static_cast<int16_t>(predictor);
    return state.predictor;
}

void decodeFrameReference(int codeWidth, const uint8_t* frame, int16_t* samples,
                          AdpcmState& state) {
    for (int i = 0; i < kSamplesPerFrame; ++i) {
        samples[i] = expandCode(codeWidth, codeAt(codeWidth, frame, i), state);
    }
}

}  // namespace tovrik
