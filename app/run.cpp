#include "app/run.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "adpcm/kernels.h"
#include "app/console.h"
#include "app/console_window.h"
#include "app/output_file.h"
#include "app/recording_guard.h"
#include "app/same_file.h"
#include "convert/converter.h"
#include "wav/wav_writer.h"

namespace tovrik {
namespace {

// The input is read in blocks this large and handed to the converter.
constexpr size_t kInputBlockSize = size_t{64} * 1024;

// Everything that lives during one conversion. Fixed-size: nothing is
// allocated while converting.
struct Run {
    const char* inputPath = nullptr;
    const char* outputPath = nullptr;
    std::FILE* in = nullptr;
    OutputFile out;
    uint8_t block[kInputBlockSize];
    ConverterInput input;
    Converter converter;
};

// Closes everything and removes the unfinished WAV file, so the output
// path keeps what it held before the run. Returns the system's reason when
// that file could not be removed, or 0.
int closeFiles(Run& run) {
    if (run.in) std::fclose(run.in);
    run.in = nullptr;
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

// The input's size in bytes, leaving the input at its start.
bool measureInput(std::FILE* in, uint64_t& size) {
    if (fseeko(in, 0, SEEK_END) != 0) return false;
    long long end = ftello(in);
    if (end < 0 || fseeko(in, 0, SEEK_SET) != 0) return false;
    size = static_cast<uint64_t>(end);
    return true;
}

// The input's next block for the converter; a short block is the last.
bool readBlock(Run& run) {
    size_t got = std::fread(run.block, 1, kInputBlockSize, run.in);
    if (std::ferror(run.in)) return false;
    run.input = ConverterInput{run.block, got, 0, got < kInputBlockSize};
    return true;
}

// Feeds the converter until it has read byte 0, the code width.
bool readCodeWidth(Run& run) {
    while (convertSome(run.converter, run.input) == ConverterEvent::NeedInput) {
        if (!readBlock(run)) return false;
    }
    return true;
}

int openOutput(Run& run) {
    if (isSameFile(run.in, run.outputPath)) {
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

void showProgress(uint64_t percent) {
    std::printf("\r Transform  %llu %% End ", static_cast<unsigned long long>(percent));
    std::fflush(stdout);
}

// The input is closed first and with care, so that no failure passes as
// success; then the complete WAV file takes the output's place.
int finishRun(Run& run) {
    const Converter& c = run.converter;
    if (!finishFile(run.out.stream, pcmBuffer(c), framesInBuffer(c), framesDecoded(c))) {
        return failWithErrno(run, kWriteError);
    }
    std::FILE* in = run.in;
    run.in = nullptr;
    if (std::fclose(in) != 0) return failWithErrno(run, kInputError);
    if (!commitOutputFile(run.out)) return failWithErrno(run, kWriteError);
    std::fputs(kDoneLine, stdout);
    return 0;
}

// Reads the input block by block into the converter and writes what it
// decodes, showing the percentage whenever it changes.
int convertFrames(Run& run) {
    for (;;) {
        switch (convertSome(run.converter, run.input)) {
            case ConverterEvent::NeedInput:
                if (!readBlock(run)) return failWithErrno(run, kInputError);
                break;
            case ConverterEvent::Progress:
                showProgress(progressShown(run.converter));
                break;
            case ConverterEvent::SamplesReady:
                if (!flushFullBuffer(run.out.stream, pcmBuffer(run.converter))) return failWithErrno(run, kWriteError);
                break;
            case ConverterEvent::Finished:
                return finishRun(run);
            case ConverterEvent::TooLong:
                return failWithMessage(run, kTooLongError, stderr);
            case ConverterEvent::HeaderRead:
            case ConverterEvent::UnknownFormat:
                return failWithMessage(run, kUnknownFormat, stdout);
        }
    }
}

int convert(Run& run) {
    run.in = std::fopen(run.inputPath, "rb");
    if (!run.in) return failWithMessage(run, kInputMissing, stdout);
    uint64_t inputSize = 0;
    if (!measureInput(run.in, inputSize)) return failWithErrno(run, kInputError);
    startConverter(run.converter, inputSize, detectFfRevBlocks(run.inputPath));
    if (!readCodeWidth(run)) return failWithErrno(run, kInputError);
    std::fputs(kWaitLine, stdout);
    if (!isValidCodeWidth(codeWidth(run.converter))) return failWithMessage(run, kUnknownFormat, stdout);
    if (int status = openOutput(run)) return status;
    return convertFrames(run);
}

// TOVRIK_KERNEL, when set and not empty, names the decoder kernel to run
// instead of the best one: a way round a processor or virtual machine
// fault, and a way to time each kernel's whole run. A name this build does
// not have, or this processor cannot run, is refused before anything is
// opened.
bool chooseKernel() {
    const char* name = std::getenv("TOVRIK_KERNEL");
    if (name == nullptr || *name == '\0') return true;
    if (const Kernel* named = runnableKernelNamed(name)) {
        useKernel(named->kind);
        return true;
    }
    std::fprintf(stderr, kKernelRefusal, name);
    for (const Kernel& kernel : builtKernels()) {
        if (kernel.runsHere()) std::fprintf(stderr, " %s", kernel.name);
    }
    std::fputc('\n', stderr);
    return false;
}

}  // namespace

int runTovrik(int argc, const char* const* argv) {
    prepareConsole();
    printBanner();
    if (!chooseKernel()) return 1;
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
