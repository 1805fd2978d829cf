/*
 * Writes the 44-byte header as a template with zero sizes, streams samples from PcmBuffer, and has
 * finishFile write the rest, seek back and patch both sizes. The output must therefore be
 * seekable. fillWavHeader builds the same finished header in memory for callers that send the
 * header separately. Callers must run toFileByteOrder on exactly the frames each write is about to
 * send.
 */
#include "wav/wav_writer.h"

#include <cstring>

namespace tovrik {
namespace {

// 44 bytes less the 8 of "RIFF" and its size field: 4 for "WAVE", 24 for the fmt chunk, 8 for the
// data chunk's id and size.
constexpr uint32_t kRiffSizeBesidesData = 36;  // the header after the RIFF size field, less "data"'s own size

void storeLittleEndian32(uint8_t* bytes, uint32_t value) {
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
    bytes[2] = static_cast<uint8_t>(value >> 16);
    bytes[3] = static_cast<uint8_t>(value >> 24);
}

// With kMaxWavFrames this is 268435453 × 16 = 4294967248, and adding 36 still fits 32 bits.
uint32_t dataSizeOf(uint64_t totalFrames) {
    return static_cast<uint32_t>(totalFrames * kBytesPerFrame);
}

bool writeFrames(std::FILE* out, const PcmBuffer& buffer, int frames) {
    // Zero frames write nothing, and 0 == 0 counts as success.
    size_t bytes = static_cast<size_t>(frames) * kBytesPerFrame;
    return std::fwrite(buffer.samples, 1, bytes, out) == bytes;
}

bool writeSizeField(std::FILE* out, long offset, uint32_t value) {
    uint8_t bytes[4];
    storeLittleEndian32(bytes, value);
    // The stream is left just after the patched field, not at the end of the data.
    return std::fseek(out, offset, SEEK_SET) == 0 && std::fwrite(bytes, 1, 4, out) == 4;
}

}  // namespace

void toFileByteOrder(PcmBuffer& buffer, int frames) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    int count = frames * kSamplesPerFrame;
    for (int i = 0; i < count; ++i) {
        uint16_t u = static_cast<uint16_t>(buffer.samples[i]);
        // Swaps the two bytes, e.g. 0x1234 becomes 0x3412.
        buffer.samples[i] = static_cast<int16_t>((u >> 8) | (u << 8));
    }
#else
    (void)buffer;
    (void)frames;
#endif
}

void fillWavHeader(uint8_t (&header)[kWavHeaderSize], uint64_t totalFrames) {
    std::memcpy(header, kWavHeaderTemplate, kWavHeaderSize);
    uint32_t dataSize = dataSizeOf(totalFrames);
    storeLittleEndian32(header + kDataSizeOffset, dataSize);
    storeLittleEndian32(header + kRiffSizeOffset, dataSize + kRiffSizeBesidesData);
}

bool writeHeaderTemplate(std::FILE* out) {
    return std::fwrite(kWavHeaderTemplate, 1, kWavHeaderSize, out) == kWavHeaderSize;
}

bool flushFullBuffer(std::FILE* out, const PcmBuffer& buffer) {
    return writeFrames(out, buffer, kPcmBufferFrames);
}

bool finishFile(std::FILE* out, const PcmBuffer& buffer, int framesInBuffer, uint64_t totalFrames) {
    uint32_t dataSize = dataSizeOf(totalFrames);
    // The remaining samples go out before the seeks so they land after the written data, not over
    // the header. && stops at the first failure, leaving its errno. The flush pushes the patched
    // bytes out before the caller closes the file.
    return writeFrames(out, buffer, framesInBuffer) && writeSizeField(out, kDataSizeOffset, dataSize) &&
           writeSizeField(out, kRiffSizeOffset, dataSize + kRiffSizeBesidesData) && std::fflush(out) == 0;
}

}  // namespace tovrik
