#pragma once

#include <cstdio>

namespace tovrik {

// True when outputPath already names the open input file, by the same path,
// a symbolic link or a hard link: writing there would destroy the recording.
bool isSameFile(std::FILE* input, const char* outputPath);

}  // namespace tovrik
