// A small greedy encoder for making recorder files from known signals: for
// each sample it picks the code whose decoded value comes nearest, using the
// converter's own decoder state. Test and demo material, not part of Tovrik.
#pragma once

#include <cstdint>
#include <vector>

namespace tovrik {

// Frames only: eight codes per frame, packed most significant bit first.
// A trailing part of a frame is filled with repeats of the last sample.
// If decoded is given, it receives what a decoder must make of the frames.
std::vector<uint8_t> encodeFrames(int codeWidth, const std::vector<int16_t>& samples,
                                  std::vector<int16_t>* decoded = nullptr);

// A whole recorder file: the 512-byte header (byte 0 the width) and frames.
std::vector<uint8_t> recorderFile(int codeWidth, const std::vector<uint8_t>& frames);

// A few seconds of test signal at 8000 Hz: two steady tones and a chirp.
std::vector<int16_t> testSignal(int sampleCount);

}  // namespace tovrik
