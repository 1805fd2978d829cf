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
//     HeaderRead    -> c.codeWidth is known; refuse here or go on
//     Progress      -> show c.progress.lastShown
//     SamplesReady  -> take the 65536 bytes at wavSamples(c)
//     Finished      -> take the last wavSampleCount(c) bytes; the WAV's
//                      sizes are known (c.totalFrames, fillWavHeader)
//     UnknownFormat, TooLong -> the run has failed }
//
// Every event comes at the point of the recorder's own frame-by-frame
// reading where the command line has always shown or written it, so the
// bytes and the progress are the same whatever the slicing of the input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adpcm/adpcm.h"
#include "convert/ffrev.h"
#include "convert/progress.h"
#include "wav/wav_writer.h"

namespace tovrik {

// Byte 0 gives the code width; frames start after the whole header.
constexpr uint32_t kRecorderHeaderSize = 512;

// A slice of the input. The converter moves position on as it takes bytes;
// last marks the slice that ends the file (it may be empty).
struct ConverterInput {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    bool last = false;
};

enum class ConverterEvent {
    NeedInput,      // every byte given is taken: give the next slice
    HeaderRead,     // codeWidth is known (0 for an empty file)
    Progress,       // the percentage shown has changed: progress.lastShown
    SamplesReady,   // a full buffer of samples waits; take it before calling again
    Finished,       // the input has ended; the last samples wait (maybe none)
    UnknownFormat,  // byte 0 is not 3, 4 or 5; nothing more happens
    TooLong,        // the next frame would pass what one WAV file can hold
};

// Everything a run keeps but its samples, so that a new run can start from
// a fresh copy without a 64 KiB temporary.
struct ConverterState {
    enum class Stage { Header, CheckWidth, Frames, FrameCounted, BufferTaken, Finished, Refused, Stopped };
    Stage stage = Stage::Header;
    SkipCounter skip;
    ProgressCounter progress;
    int codeWidth = 0;                  // byte 0 as a signed value; 0 for an empty file
    uint64_t passOver = 0;              // header or FF/REV bytes still to pass over
    uint8_t frame[kMaxCodeWidth] = {};  // a short last frame keeps the tail of the one before
    size_t gathered = 0;                // bytes of the next frame taken so far
    bool inputEnded = false;            // the read just counted found the end of the input
    AdpcmState state;
    int framesInBuffer = 0;
    uint64_t totalFrames = 0;
};

struct Converter : ConverterState {
    PcmBuffer pcm;
};

// Makes c ready for a new file of inputSize bytes; skipInterval comes from
// detectFfRevBlocks on the input's path.
void startConverter(Converter& c, uint64_t inputSize, uint32_t skipInterval);

// Takes input and decodes until something needs the caller.
ConverterEvent convertSome(Converter& c, ConverterInput& input);

// After SamplesReady or Finished: the WAV's sample bytes that wait, in file
// order (little-endian), valid until the next call.
inline const uint8_t* wavSamples(const Converter& c) {
    return reinterpret_cast<const uint8_t*>(c.pcm.samples);
}
inline size_t wavSampleCount(const Converter& c) {
    return static_cast<size_t>(c.framesInBuffer) * kBytesPerFrame;
}

}  // namespace tovrik
