#include "app/run.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "adpcm/adpcm.h"
#include "app/console.h"
#include "app/console_window.h"
#include "app/ffrev.h"
#include "app/frame_reader.h"
#include "app/output_file.h"
#include "app/progress.h"
#include "app/recording_guard.h"
#include "app/same_file.h"
#include "wav/wav_writer.h"

namespace tovrik {
namespace {

constexpr long kFrameDataOffset = 512;

// Everything that lives during one conversion. Fixed-size: nothing is
// allocated while converting.
struct Run {
    const char* inputPath = nullptr;
    const char* outputPath = nullptr;
    OutputFile out;
    FrameReader reader;  // owns the input stream
    int codeWidth = 0;
    uint8_t frame[kMaxCodeWidth] = {};  // a short last read keeps the previous frame's tail
    AdpcmState state;
    PcmBuffer pcm;
    int framesInBuffer = 0;
    uint64_t totalFrames = 0;
    SkipCounter skip;
    ProgressCounter progress;
};

// Closes everything and removes the unfinished WAV file, so the output
// path keeps what it held before the run. Returns the system's reason when
// that file could not be removed, or 0.
int closeFiles(Run& run) {
    if (run.reader.file) std::fclose(run.reader.file);
    run.reader.file = nullptr;
    return abandonOutputFile(run.out) ? 0 : errno;
}

// Said after the failure itself: the one case where something is left.
void reportLeftover(const Run& run, int error) {
    if (error == 0) return;
    std::fprintf(stderr, "%s %s: %s\n", kLeftoverError, run.out.partialPath, std::strerror(error));
}

// Reports what errno says about the failed operation, as perror does, after
// closing everything; errno is kept from before the closing.
int failWithErrno(Run& run, const char* what) {
    int error = errno;
    int leftover = closeFiles(run);
    errno = error;
    std::perror(what);
    reportLeftover(run, leftover);
    return 1;
}

int failWithMessage(Run& run, const char* message, std::FILE* stream) {
    int leftover = closeFiles(run);
    std::fputs(message, stream);
    reportLeftover(run, leftover);
    return 1;
}

// Input size, then the code width from byte 0 as a signed value (0 for an
// empty file), leaving the input at the first frame.
bool readHeader(Run& run, uint64_t& inputSize) {
    std::FILE* in = run.reader.file;
    if (fseeko(in, 0, SEEK_END) != 0) return false;
    long long size = ftello(in);
    if (size < 0 || fseeko(in, 0, SEEK_SET) != 0) return false;
    inputSize = static_cast<uint64_t>(size);
    uint8_t widthByte = 0;
    if (std::fread(&widthByte, 1, 1, in) == 1) run.codeWidth = static_cast<int8_t>(widthByte);
    if (std::ferror(in)) return false;
    return fseeko(in, kFrameDataOffset, SEEK_SET) == 0;
}

int openOutput(Run& run) {
    if (isSameFile(run.reader.file, run.outputPath)) {
        return failWithMessage(run, kSameFileError, stderr);
    }
    if (isRecording(run.outputPath)) {
        return failWithMessage(run, recordingRefusal(run.inputPath, run.outputPath).c_str(), stderr);
    }
    if (!openOutputFile(run.outputPath, run.out)) {
        int error = errno;
        int leftover = closeFiles(run);
        std::fprintf(stderr, "%s %s: %s\n", kOutputError, run.outputPath, std::strerror(error));
        reportLeftover(run, leftover);
        return 1;
    }
    if (!writeHeaderTemplate(run.out.stream)) return failWithErrno(run, kWriteError);
    return 0;
}

int16_t* nextSlot(Run& run) {  // cppcheck-suppress constParameter ; the slot is written through
    return run.pcm.samples + static_cast<size_t>(run.framesInBuffer) * kSamplesPerFrame;
}

// After a general pass, decodes straight from the input block every frame
// that triggers nothing: no progress change, no FF/REV block, no full PCM
// buffer, no partial frame. Each counts exactly as a pass of its own would.
void decodeQuietFrames(Run& run) {
    int width = run.codeWidth;
    size_t frames = bufferedFrames(run.reader, width);
    frames = std::min<size_t>(frames, kPcmBufferFrames - run.framesInBuffer);
    frames = std::min(frames, updatesBeforeChange(run.progress, width));
    frames = std::min(frames, readsBeforeNextBlock(run.skip, width));
    frames = static_cast<size_t>(std::min<uint64_t>(frames, kMaxWavFrames - run.totalFrames));
    if (frames == 0) return;
    const uint8_t* data = run.reader.block + run.reader.begin;
    decodeFrames(width, data, frames, nextSlot(run), run.state);
    std::memcpy(run.frame, data + (frames - 1) * width, width);
    size_t bytes = frames * width;
    run.reader.begin += bytes;
    countQuietUpdates(run.progress, width, frames);
    run.skip.bytes += bytes;
    run.framesInBuffer += static_cast<int>(frames);
    run.totalFrames += frames;
}

// The input is closed first and with care, so that no failure passes as
// success; then the complete WAV file takes the output's place.
int finishRun(Run& run) {
    if (!finishFile(run.out.stream, run.pcm, run.framesInBuffer, run.totalFrames)) {
        return failWithErrno(run, kWriteError);
    }
    std::FILE* in = run.reader.file;
    run.reader.file = nullptr;
    if (std::fclose(in) != 0) return failWithErrno(run, kInputError);
    if (!commitOutputFile(run.out)) return failWithErrno(run, kWriteError);
    std::fputs(kDoneLine, stdout);
    return 0;
}

// One pass per frame read: count it, step over a block if one is due, then
// decode it into the PCM buffer, writing the buffer out first when full.
int convertFrames(Run& run) {
    int width = run.codeWidth;
    for (;;) {
        size_t delivered = readFrame(run.reader, run.frame, width);
        updateProgress(run.progress, width);
        if (countRead(run.skip, width)) {
            skipBytes(run.reader, kFfRevBlockSize);
            creditSkippedBlock(run.progress);
        }
        if (readFailed(run.reader)) return failWithErrno(run, kInputError);
        if (delivered == 0) return finishRun(run);
        if (run.totalFrames == kMaxWavFrames) return failWithMessage(run, kTooLongError, stderr);
        if (run.framesInBuffer == kPcmBufferFrames) {
            if (!flushFullBuffer(run.out.stream, run.pcm)) return failWithErrno(run, kWriteError);
            run.framesInBuffer = 0;
        }
        decodeFrame(width, run.frame, nextSlot(run), run.state);
        ++run.framesInBuffer;
        ++run.totalFrames;
        decodeQuietFrames(run);
    }
}

int convert(Run& run) {
    run.reader.file = std::fopen(run.inputPath, "rb");
    if (!run.reader.file) return failWithMessage(run, kInputMissing, stdout);
    uint64_t inputSize = 0;
    if (!readHeader(run, inputSize)) return failWithErrno(run, kInputError);
    run.skip.interval = detectFfRevBlocks(run.inputPath);
    std::fputs(kWaitLine, stdout);
    if (!isValidCodeWidth(run.codeWidth)) return failWithMessage(run, kUnknownFormat, stdout);
    if (int status = openOutput(run)) return status;
    run.progress = startProgress(inputSize);
    return convertFrames(run);
}

}  // namespace

int runTovrik(int argc, const char* const* argv) {
    prepareConsole();
    printBanner();
    if (argc != 3) {
        std::fputs(kUsageLine, stdout);
        return 1;
    }
    Run run;
    run.inputPath = argv[1];
    run.outputPath = argv[2];
    return convert(run);
}

}  // namespace tovrik
