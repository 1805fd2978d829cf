#include "convert/converter.h"

#include <algorithm>
#include <cstring>

namespace tovrik {
namespace {

using Stage = ConverterState::Stage;

size_t available(const ConverterInput& in) {
    return in.size - in.position;
}

// Passes over header or FF/REV bytes as they arrive, past the end of the
// input if need be. True once none are left.
bool passOver(Converter& c, ConverterInput& in) {
    size_t passed = static_cast<size_t>(std::min<uint64_t>(c.passOver, available(in)));
    in.position += passed;
    c.passOver -= passed;
    return c.passOver == 0;
}

ConverterEvent readHeader(Converter& c, ConverterInput& in) {
    if (available(in) == 0 && !in.last) return ConverterEvent::NeedInput;
    if (available(in) > 0) {
        c.codeWidth = static_cast<int8_t>(in.data[in.position++]);
        c.passOver = kRecorderHeaderSize - 1;
    }
    c.stage = Stage::CheckWidth;
    return ConverterEvent::HeaderRead;
}

// One read of the recorder's: up to codeWidth bytes into the frame, over
// as many slices as they arrive in. False while more may still come.
bool readFrame(Converter& c, ConverterInput& in) {
    if (!passOver(c, in)) return in.last;
    size_t wanted = static_cast<size_t>(c.codeWidth) - c.gathered;
    size_t taken = std::min(wanted, available(in));
    std::memcpy(c.frame + c.gathered, in.data + in.position, taken);
    in.position += taken;
    c.gathered += taken;
    return taken == wanted || in.last;
}

// Counts the read as the recorder does, whatever it delivered: progress
// first, then the FF/REV count, which may put a block ahead. True when the
// percentage shown has changed.
bool countRead(Converter& c) {
    c.inputEnded = c.gathered == 0;
    c.gathered = 0;
    c.stage = Stage::FrameCounted;
    bool changed = updateProgress(c.progress, c.codeWidth);
    if (countRead(c.skip, c.codeWidth)) {
        c.passOver += kFfRevBlockSize;
        creditSkippedBlock(c.progress);
    }
    return changed;
}

int16_t* nextSlot(Converter& c) {
    return c.pcm.samples + static_cast<size_t>(c.framesInBuffer) * kSamplesPerFrame;
}

// Decodes straight from the input every whole frame whose read would
// trigger nothing: no progress change, no FF/REV block, no full buffer.
// Each counts exactly as a read of its own would.
void decodeQuietFrames(Converter& c, ConverterInput& in) {
    if (!passOver(c, in)) return;
    int width = c.codeWidth;
    size_t frames = available(in) / static_cast<size_t>(width);
    frames = std::min<size_t>(frames, kPcmBufferFrames - c.framesInBuffer);
    frames = std::min(frames, updatesBeforeChange(c.progress, width));
    frames = std::min(frames, readsBeforeNextBlock(c.skip, width));
    frames = static_cast<size_t>(std::min<uint64_t>(frames, kMaxWavFrames - c.totalFrames));
    if (frames == 0) return;
    const uint8_t* data = in.data + in.position;
    decodeFrames(width, data, frames, nextSlot(c), c.state);
    size_t bytes = frames * static_cast<size_t>(width);
    std::memcpy(c.frame, data + bytes - static_cast<size_t>(width), static_cast<size_t>(width));
    in.position += bytes;
    countQuietUpdates(c.progress, width, frames);
    c.skip.bytes += bytes;
    c.framesInBuffer += static_cast<int>(frames);
    c.totalFrames += frames;
}

void decodeCountedFrame(Converter& c, ConverterInput& in) {
    decodeFrame(c.codeWidth, c.frame, nextSlot(c), c.state);
    ++c.framesInBuffer;
    ++c.totalFrames;
    c.stage = Stage::Frames;
    decodeQuietFrames(c, in);
}

// After a read has been counted: the end, the WAV's limit, a full buffer
// to hand out first, or the frame decoded. NeedInput stands for "go on".
ConverterEvent afterCount(Converter& c, ConverterInput& in) {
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
        c.stage = Stage::BufferTaken;
        return ConverterEvent::SamplesReady;
    }
    decodeCountedFrame(c, in);
    return ConverterEvent::NeedInput;
}

}  // namespace

void startConverter(Converter& c, uint64_t inputSize, uint32_t skipInterval) {
    static_cast<ConverterState&>(c) = ConverterState{};
    c.skip.interval = skipInterval;
    c.progress = startProgress(inputSize);
}

ConverterEvent convertSome(Converter& c, ConverterInput& in) {
    for (;;) {
        switch (c.stage) {
            case Stage::Header:
                return readHeader(c, in);
            case Stage::CheckWidth:
                if (!isValidCodeWidth(c.codeWidth)) {
                    c.stage = Stage::Refused;
                    return ConverterEvent::UnknownFormat;
                }
                c.stage = Stage::Frames;
                break;
            case Stage::Frames:
                if (!readFrame(c, in)) return ConverterEvent::NeedInput;
                if (countRead(c)) return ConverterEvent::Progress;
                break;
            case Stage::FrameCounted:
                if (ConverterEvent event = afterCount(c, in); event != ConverterEvent::NeedInput) return event;
                break;
            case Stage::BufferTaken:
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

}  // namespace tovrik
