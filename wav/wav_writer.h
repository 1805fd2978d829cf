// Canonical 44-byte-header WAV output: 16-bit mono PCM at 8000 Hz.
// The writer only writes; it never prints or exits. Each operation returns
// false on failure with errno left as the failing call set it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "adpcm/adpcm.h"

namespace tovrik {

constexpr int kWavHeaderSize = 44;
constexpr int kDataSizeOffset = 40;
constexpr int kRiffSizeOffset = 4;
constexpr int kBytesPerFrame = kSamplesPerFrame * 2;  // eight 16-bit samples

// Both size fields start at 0 and are filled in once the length is known.
inline constexpr uint8_t kWavHeaderTemplate[kWavHeaderSize] = {
    'R', 'I', 'F', 'F',
    0, 0, 0, 0,            // RIFF chunk size: data size + 36, patched at the end
    'W', 'A', 'V', 'E',
    'f', 'm', 't', ' ',
    16, 0, 0, 0,           // fmt chunk size
    1, 0,                  // format tag: PCM
    1, 0,                  // channels: mono
    0x40, 0x1F, 0, 0,      // sample rate: 8000
    0x80, 0x3E, 0, 0,      // byte rate: 16000
    2, 0,                  // block align
    16, 0,                 // bits per sample
    'd', 'a', 't', 'a',
    0, 0, 0, 0,            // data chunk size: frames * 16, patched at the end
};

// The RIFF size field is 32 bits and counts 36 header bytes besides the
// data, so this many frames is the most one WAV file can describe.
constexpr uint64_t kMaxWavFrames = (UINT32_MAX - 36) / kBytesPerFrame;

// Decoded samples wait here so they reach the file in 64 KiB writes.
constexpr int kPcmBufferFrames = 4096;
struct PcmBuffer {
    int16_t samples[kPcmBufferFrames * kSamplesPerFrame];
};

// Puts the first frames of the buffer into the file's byte order,
// little-endian, in place: nothing to do on a little-endian machine. Done
// once, just before the samples leave the buffer.
void toFileByteOrder(PcmBuffer& buffer, int frames);

// The header of a finished file: the template with both sizes filled in
// from totalFrames (at most kMaxWavFrames).
void fillWavHeader(uint8_t (&header)[kWavHeaderSize], uint64_t totalFrames);

bool writeHeaderTemplate(std::FILE* out);

// Writes all 65536 bytes of a full buffer, already in file byte order.
bool flushFullBuffer(std::FILE* out, const PcmBuffer& buffer);

// Writes the frames still in the buffer (in file byte order), patches both
// size fields from totalFrames (at most kMaxWavFrames) and flushes the stream.
bool finishFile(std::FILE* out, const PcmBuffer& buffer, int framesInBuffer, uint64_t totalFrames);

}  // namespace tovrik
