#include "wav/wav_writer.h"

namespace tovrik {
namespace {

// WAV samples are little-endian; on a big-endian host they are swapped in
// place just before they are written.
void samplesToLittleEndian(int16_t* samples, int count) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    for (int i = 0; i < count; ++i) {
        uint16_t u = static_cast<uint16_t>(samples[i]);
        samples[i] = static_cast<int16_t>((u >> 8) | (u << 8));
    }
#else
    (void)samples;
    (void)count;
#endif
}

bool writeFrames(std::FILE* out, PcmBuffer& buffer, int frames) {
    int sampleCount = frames * kSamplesPerFrame;
    samplesToLittleEndian(buffer.samples, sampleCount);
    size_t bytes = static_cast<size_t>(frames) * kBytesPerFrame;
    return std::fwrite(buffer.samples, 1, bytes, out) == bytes;
}

bool writeSizeField(std::FILE* out, long offset, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return std::fseek(out, offset, SEEK_SET) == 0 && std::fwrite(bytes, 1, 4, out) == 4;
}

}  // namespace

bool writeHeaderTemplate(std::FILE* out) {
    return std::fwrite(kWavHeaderTemplate, 1, kWavHeaderSize, out) == kWavHeaderSize;
}

bool flushFullBuffer(std::FILE* out, PcmBuffer& buffer) {
    return writeFrames(out, buffer, kPcmBufferFrames);
}

bool finishFile(std::FILE* out, PcmBuffer& buffer, int framesInBuffer, uint64_t totalFrames) {
    uint32_t dataSize = static_cast<uint32_t>(totalFrames * kBytesPerFrame);
    return writeFrames(out, buffer, framesInBuffer) &&
           writeSizeField(out, kDataSizeOffset, dataSize) &&
           writeSizeField(out, kRiffSizeOffset, dataSize + 36) && std::fflush(out) == 0;
}

}  // namespace tovrik
