// The converter as a stream: a recorder file's bytes go in as they arrive,
// the WAV file's samples come out in 64 KiB blocks. It never prints, never
// touches a file and never allocates; the caller feeds it and drains it, as
// with zstd's streaming API. The command line is a loop over it that reads
// and writes files; the page's worker is another that feeds browser slices.
//
// A run, as the caller sees it:
//
//   Converter c;  startConverter(c, inputSize, detectFfRevBlocks(path));
//   loop: switch (convertSome(c, input)) {
//     NeedInput     -> point input at the file's next bytes (last: its end)
//     HeaderRead    -> codeWidth(c) is known; refuse here or go on
//     Progress      -> show progressShown(c)
//     SamplesReady  -> take the 65536 bytes at wavSamples(c)
//     Finished      -> take the last wavSampleCount(c) bytes; the WAV's
//                      sizes are known (framesDecoded(c), fillWavHeader)
//     UnknownFormat, TooLong -> the run has failed }
//
// Every event comes at the point of the recorder's own frame-by-frame
// reading where the command line has always shown or written it, so the
// bytes and the progress are the same whatever the slicing of the input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/ffrev.h"
#include "wav/wav_writer.h"

namespace tovrik {

// Byte 0 gives the code width; frames start after the whole header.
constexpr uint32_t kRecorderHeaderSize = 512;

// A slice of the input. The converter moves position on as it takes bytes;
// last marks the slice that ends the file (it may be empty, data null).
struct ConverterInput {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    bool last = false;
};

enum class ConverterEvent {
    NeedInput,      // every byte given is taken: give the next slice
    HeaderRead,     // codeWidth(c) is known (0 for an empty file)
    Progress,       // the percentage shown has changed: progressShown(c)
    SamplesReady,   // a full buffer of samples waits; take it before calling again
    Finished,       // the input has ended; the last samples wait (maybe none)
    UnknownFormat,  // byte 0 is not 3, 4 or 5; nothing more happens
    TooLong,        // the next frame would pass what one WAV file can hold
};

// Room for the context: the 64 KiB of samples and the counters of a run.
constexpr size_t kConverterSize = sizeof(PcmBuffer) + 256;

// The context of one run. Opaque, as a zstd context is: only
// convert/converter.cpp reads or changes what it holds, and callers ask
// through the functions below. Its size is known here all the same, so that
// a caller holds one without allocating: a static, or a member of its own.
class Converter {
public:
    Converter();  // ready for startConverter
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

private:
    friend struct ConverterContext;  // what the bytes hold, in convert/converter.cpp
    alignas(8) unsigned char bytes_[kConverterSize];
};

// Makes c ready for a new file of inputSize bytes; skipInterval comes from
// detectFfRevBlocks on the input's path.
void startConverter(Converter& c, uint64_t inputSize, uint32_t skipInterval);

// As startConverter, but as if all but framesToLimit of the frames one WAV
// file can hold had been written already: the tests and fuzzers reach the
// limit without 4 GiB of input. The samples are those of a fresh run.
void startConverterNearLimit(Converter& c, uint64_t inputSize, uint32_t skipInterval, uint64_t framesToLimit);

// Takes input and decodes until something needs the caller.
ConverterEvent convertSome(Converter& c, ConverterInput& input);

// What the run has found so far.

// Byte 0 as a signed value, once HeaderRead has come; 0 for an empty file.
int codeWidth(const Converter& c);
// The percentage last shown: after Progress, the new one.
uint64_t progressShown(const Converter& c);
// Frames decoded so far, handed out or waiting; after Finished, the length
// the WAV's header records.
uint64_t framesDecoded(const Converter& c);

// How the run ended, once it has: every later call returns the same event.
bool hasFinished(const Converter& c);  // Finished: the WAV is whole
bool wasRefused(const Converter& c);   // UnknownFormat: not a recording
bool wasStopped(const Converter& c);   // TooLong: past what one WAV file holds

// After SamplesReady or Finished, valid until the next call: the samples
// that wait, as the WAV writer takes them (a full buffer after
// SamplesReady), and as bytes in file order (little-endian).
const PcmBuffer& pcmBuffer(const Converter& c);
int framesInBuffer(const Converter& c);
inline const uint8_t* wavSamples(const Converter& c) {
    return reinterpret_cast<const uint8_t*>(pcmBuffer(c).samples);
}
inline size_t wavSampleCount(const Converter& c) {
    return static_cast<size_t>(framesInBuffer(c)) * kBytesPerFrame;
}

}  // namespace tovrik
