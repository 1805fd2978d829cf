#include "app/frame_reader.h"

#include <algorithm>
#include <cstring>

namespace tovrik {
namespace {

// Keeps the unread tail (less than a frame) and reads on until a whole
// frame is buffered or the file ends. A skip that ran past what was
// buffered is served here, by passing over the bytes as they arrive.
void refill(FrameReader& reader, size_t width) {
    while (!reader.exhausted && reader.end - reader.begin < width) {
        size_t unread = reader.end - reader.begin;
        std::memmove(reader.block, reader.block + reader.begin, unread);
        size_t got = std::fread(reader.block + unread, 1, kInputBlockSize, reader.file);
        reader.exhausted = got < kInputBlockSize;
        reader.end = unread + got;
        size_t passed = static_cast<size_t>(std::min<uint64_t>(reader.skipAhead, reader.end));
        reader.begin = passed;
        reader.skipAhead -= passed;
    }
}

}  // namespace

size_t readFrame(FrameReader& reader, uint8_t* frame, int width) {
    size_t wanted = static_cast<size_t>(width);
    if (reader.end - reader.begin < wanted) refill(reader, wanted);
    size_t delivered = std::min(wanted, reader.end - reader.begin);
    std::memcpy(frame, reader.block + reader.begin, delivered);
    reader.begin += delivered;
    return delivered;
}

void skipBytes(FrameReader& reader, uint64_t count) {
    size_t passed = static_cast<size_t>(std::min<uint64_t>(count, reader.end - reader.begin));
    reader.begin += passed;
    reader.skipAhead += count - passed;
}

}  // namespace tovrik
