#include "convert/converter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "adpcm/adpcm.h"
#include "convert/progress.h"

namespace tovrik {
namespace {

// The stages of a run. One call of convertSome goes from stage to stage
// until one of them returns an event to the caller ("-": none, the call
// goes straight on):
//
//   stage            what moves it on                        next stage       event
//   ReadingHeader    byte 0, or the end of an empty input    CheckingWidth    HeaderRead
//                    nothing yet                             ReadingHeader    NeedInput
//   CheckingWidth    a width of 3, 4 or 5                    ReadingFrame     -
//                    any other width                         Refused          UnknownFormat
//   ReadingFrame     one read's codeWidth bytes, after any   ReadCounted      Progress if the
//                    header or FF/REV bytes due, or the end                   percentage changed,
//                    of the input; the read is then counted                   else -
//                    the slice runs out first                ReadingFrame     NeedInput
//   ReadCounted      the read found the end of the input     Finished         Finished
//                    a frame more than one WAV file holds    Stopped          TooLong
//                    the buffer is full                      BufferHandedOut  SamplesReady
//                    otherwise: the frame and the quiet      ReadingFrame     -
//                    frames after it are decoded
//   BufferHandedOut  the next call: the buffer is emptied,   ReadingFrame     -
//                    the frame and its quiet frames decoded
//   Finished, Refused, Stopped: the end; every later call returns the same event.
//
// A quiet frame is one whose read would trigger nothing: no change of the
// percentage, no FF/REV block, no full buffer, not the WAV's limit. Runs of
// them are decoded straight from the input in one call, and each is counted
// exactly as its own read would have been, so no event moves.
enum class Stage {
    ReadingHeader,
    CheckingWidth,
    ReadingFrame,
    ReadCounted,
    BufferHandedOut,
    Finished,
    Refused,
    Stopped,
};

// Everything a run keeps but its samples, so that a new run can start from
// a fresh copy without a 64 KiB temporary.
struct RunState {
    Stage stage = Stage::ReadingHeader;
    SkipCounter skip;
    ProgressCounter progress;
    int codeWidth = 0;                  // byte 0 as a signed value; 0 for an empty file
    uint64_t bytesToPassOver = 0;       // header or FF/REV bytes not yet passed over
    uint8_t frame[kMaxCodeWidth] = {};  // a short last frame keeps the tail of the one before
    size_t gathered = 0;                // bytes of the next frame taken so far
    bool inputEnded = false;            // the read just counted found the end of the input
    AdpcmState adpcm;
    int framesInBuffer = 0;
    uint64_t totalFrames = 0;
};

}  // namespace

// What a Converter's bytes hold. Made there by Converter's constructor, and
// only ever reached through of(), so nothing outside this file sees it.
struct ConverterContext : RunState {
    PcmBuffer pcm;

    static ConverterContext& of(Converter& c) {
        return *std::launder(reinterpret_cast<ConverterContext*>(c.bytes_));
    }
    static const ConverterContext& of(const Converter& c) {
        return *std::launder(reinterpret_cast<const ConverterContext*>(c.bytes_));
    }
};
static_assert(sizeof(ConverterContext) <= kConverterSize, "kConverterSize must hold the context");
static_assert(alignof(ConverterContext) <= alignof(Converter), "Converter's bytes must be aligned for it");

Converter::Converter() {
    new (bytes_) ConverterContext;
}

namespace {

using Context = ConverterContext;

size_t available(const ConverterInput& in) {
    return in.size - in.position;
}

// Passes over header or FF/REV bytes as they arrive, past the end of the
// input if need be. True once none are left.
bool passOverDueBytes(Context& c, ConverterInput& in) {
    size_t passed = static_cast<size_t>(std::min<uint64_t>(c.bytesToPassOver, available(in)));
    in.position += passed;
    c.bytesToPassOver -= passed;
    return c.bytesToPassOver == 0;
}

ConverterEvent readHeader(Context& c, ConverterInput& in) {
    if (available(in) == 0 && !in.last) return ConverterEvent::NeedInput;
    if (available(in) > 0) {
        c.codeWidth = static_cast<int8_t>(in.data[in.position++]);
        c.bytesToPassOver = kRecorderHeaderSize - 1;
    }
    c.stage = Stage::CheckingWidth;
    return ConverterEvent::HeaderRead;
}

// One read of the recorder's: up to codeWidth bytes into the frame, over
// as many slices as they arrive in. False while more may still come.
bool readFrame(Context& c, ConverterInput& in) {
    if (!passOverDueBytes(c, in)) return in.last;
    size_t wanted = static_cast<size_t>(c.codeWidth) - c.gathered;
    size_t taken = std::min(wanted, available(in));
    // An empty last slice may have no data at all: memcpy must not see it.
    if (taken > 0) std::memcpy(c.frame + c.gathered, in.data + in.position, taken);
    in.position += taken;
    c.gathered += taken;
    return taken == wanted || in.last;
}

// Tallies the read on both of the recorder's counters, whatever it
// delivered: progress first, then the FF/REV count, which may put a block
// ahead. True when the percentage shown has changed.
bool tallyRead(Context& c) {
    c.inputEnded = c.gathered == 0;
    c.gathered = 0;
    c.stage = Stage::ReadCounted;
    bool changed = updateProgress(c.progress, c.codeWidth);
    if (countRead(c.skip, c.codeWidth)) {
        c.bytesToPassOver += kFfRevBlockSize;
        creditSkippedBlock(c.progress);
    }
    return changed;
}

int16_t* nextSlot(Context& c) {
    return c.pcm.samples + static_cast<size_t>(c.framesInBuffer) * kSamplesPerFrame;
}

// How many whole frames from the input's position on have reads that would
// trigger nothing (see the stages above), after any bytes due are passed
// over.
size_t countQuietFrames(Context& c, ConverterInput& in) {
    if (!passOverDueBytes(c, in)) return 0;
    int width = c.codeWidth;
    size_t frames = available(in) / static_cast<size_t>(width);
    frames = std::min<size_t>(frames, kPcmBufferFrames - c.framesInBuffer);
    frames = std::min(frames, updatesBeforeChange(c.progress, width));
    frames = std::min(frames, readsBeforeNextBlock(c.skip, width));
    return static_cast<size_t>(std::min<uint64_t>(frames, kMaxWavFrames - c.totalFrames));
}

// Takes the quiet frames just decoded from the input, each counted as its
// own read would have been.
void takeQuietFrames(Context& c, ConverterInput& in, size_t frames) {
    if (frames == 0) return;
    size_t width = static_cast<size_t>(c.codeWidth);
    size_t bytes = frames * width;
    std::memcpy(c.frame, in.data + in.position + bytes - width, width);
    in.position += bytes;
    countQuietUpdates(c.progress, c.codeWidth, frames);
    c.skip.bytes += bytes;
    c.framesInBuffer += static_cast<int>(frames);
    c.totalFrames += frames;
}

// The frame just counted, then the quiet frames after it. Where the
// counted frame's bytes lie just before the input's position, as they do
// whenever its read took them whole from this slice and nothing is to be
// passed over after it, it is decoded with the quiet frames in one call:
// a buffer's 4096 frames then go to the kernel together, none left over for
// its frame-by-frame tail. The bytes are compared, not assumed, so the
// samples are those of decoding the frame alone.
void decodeCountedFrame(Context& c, ConverterInput& in) {
    size_t width = static_cast<size_t>(c.codeWidth);
    int16_t* slot = nextSlot(c);
    ++c.framesInBuffer;
    ++c.totalFrames;
    c.stage = Stage::ReadingFrame;
    bool inPlace = c.bytesToPassOver == 0 && in.position >= width &&
                   std::memcmp(in.data + in.position - width, c.frame, width) == 0;
    if (!inPlace) {
        decodeFrame(c.codeWidth, c.frame, slot, c.adpcm);
        size_t quiet = countQuietFrames(c, in);
        if (quiet > 0) decodeFrames(c.codeWidth, in.data + in.position, quiet, nextSlot(c), c.adpcm);
        takeQuietFrames(c, in, quiet);
        return;
    }
    size_t quiet = countQuietFrames(c, in);
    decodeFrames(c.codeWidth, in.data + in.position - width, 1 + quiet, slot, c.adpcm);
    takeQuietFrames(c, in, quiet);
}

// After a read has been counted: the end, the WAV's limit or a full buffer
// to hand out first (the event for the caller), or else the frame decoded
// (none: the run goes on).
std::optional<ConverterEvent> afterCount(Context& c, ConverterInput& in) {
    if (c.inputEnded) {
        toFileByteOrder(c.pcm, c.framesInBuffer);
        c.stage = Stage::Finished;
        return ConverterEvent::Finished;
    }
    if (c.totalFrames == kMaxWavFrames) {
        c.stage = Stage::Stopped;
        return ConverterEvent::TooLong;
    }
    if (c.framesInBuffer == kPcmBufferFrames) {
        toFileByteOrder(c.pcm, c.framesInBuffer);
        c.stage = Stage::BufferHandedOut;
        return ConverterEvent::SamplesReady;
    }
    decodeCountedFrame(c, in);
    return std::nullopt;
}

}  // namespace

void startConverterNearLimit(Converter& converter, uint64_t inputSize, uint32_t skipInterval,
                             uint64_t framesToLimit) {
    Context& c = Context::of(converter);
    static_cast<RunState&>(c) = RunState{};
    c.skip.interval = skipInterval;
    c.progress = startProgress(inputSize);
    c.totalFrames = kMaxWavFrames - std::min(framesToLimit, kMaxWavFrames);
}

void startConverter(Converter& c, uint64_t inputSize, uint32_t skipInterval) {
    startConverterNearLimit(c, inputSize, skipInterval, kMaxWavFrames);
}

ConverterEvent convertSome(Converter& converter, ConverterInput& in) {
    Context& c = Context::of(converter);
    for (;;) {
        switch (c.stage) {
            case Stage::ReadingHeader:
                return readHeader(c, in);
            case Stage::CheckingWidth:
                if (!isValidCodeWidth(c.codeWidth)) {
                    c.stage = Stage::Refused;
                    return ConverterEvent::UnknownFormat;
                }
                c.stage = Stage::ReadingFrame;
                break;
            case Stage::ReadingFrame:
                if (!readFrame(c, in)) return ConverterEvent::NeedInput;
                if (tallyRead(c)) return ConverterEvent::Progress;
                break;
            case Stage::ReadCounted:
                if (std::optional<ConverterEvent> event = afterCount(c, in)) return *event;
                break;
            case Stage::BufferHandedOut:
                c.framesInBuffer = 0;
                decodeCountedFrame(c, in);
                break;
            case Stage::Finished:
                return ConverterEvent::Finished;
            case Stage::Refused:
                return ConverterEvent::UnknownFormat;
            case Stage::Stopped:
                return ConverterEvent::TooLong;
        }
    }
}

int codeWidth(const Converter& c) {
    return Context::of(c).codeWidth;
}

uint64_t progressShown(const Converter& c) {
    return Context::of(c).progress.lastShown;
}

uint64_t framesDecoded(const Converter& c) {
    return Context::of(c).totalFrames;
}

bool hasFinished(const Converter& c) {
    return Context::of(c).stage == Stage::Finished;
}

bool wasRefused(const Converter& c) {
    return Context::of(c).stage == Stage::Refused;
}

bool wasStopped(const Converter& c) {
    return Context::of(c).stage == Stage::Stopped;
}

const PcmBuffer& pcmBuffer(const Converter& c) {
    return Context::of(c).pcm;
}

int framesInBuffer(const Converter& c) {
    return Context::of(c).framesInBuffer;
}

}  // namespace tovrik
