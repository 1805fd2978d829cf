// The output path must never lose a recording: given as the output by a slip
// of the hand (`Tovrik a.rk b.rk`, or `Tovrik *.rk` in a folder of two),
// a recording would be replaced by a WAV file and lost for good.
#pragma once

#include <string>

namespace tovrik {

// True when path leads, through any symbolic links, to an existing regular
// file whose first byte is a code width the converter reads (3, 4 or 5):
// the test the input itself must pass. Any other file, an empty one
// included, is not a recording.
bool isRecording(const char* path);

// The line that refuses such an output: it names the output path and a new
// name to use, the input's own name with ".wav" in place of its extension.
std::string recordingRefusal(const char* inputPath, const char* outputPath);

}  // namespace tovrik
