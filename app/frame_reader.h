// Reads the recorder file's frames in large blocks while behaving exactly
// like one small read per frame: the same bytes delivered, the same short
// read at the end, forward skips that may run past the end of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "adpcm/adpcm.h"

namespace tovrik {

constexpr size_t kInputBlockSize = size_t{64} * 1024;

struct FrameReader {
    std::FILE* file = nullptr;
    uint8_t block[kInputBlockSize + kMaxCodeWidth];
    size_t begin = 0;        // first unread byte in block
    size_t end = 0;          // one past the last byte read into block
    uint64_t skipAhead = 0;  // bytes to pass over before anything is delivered
    bool exhausted = false;  // the file has ended or failed; nothing more comes
};

// Copies up to width bytes of the next frame into frame and returns how
// many it copied: width, fewer at the end of the file, 0 past it.
size_t readFrame(FrameReader& reader, uint8_t* frame, int width);

// Moves the read position forward, past the end of the file if need be.
void skipBytes(FrameReader& reader, uint64_t count);

// Whole frames already in the block, readable without touching the file.
inline size_t bufferedFrames(const FrameReader& reader, int width) {
    return (reader.end - reader.begin) / static_cast<size_t>(width);
}

inline bool readFailed(const FrameReader& reader) {
    return std::ferror(reader.file) != 0;
}

}  // namespace tovrik
