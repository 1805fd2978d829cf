// Everything the converter says on the console, word for word.
#pragma once

namespace tovrik {

void printBanner();

constexpr const char* kUsageLine =
    "Message: input format wrong=====>Tovrik  inputfile.rk outputfile.wav\n";
constexpr const char* kInputMissing = "the input file not existing";
constexpr const char* kWaitLine = "Wait pls....\n";
constexpr const char* kUnknownFormat = "Unknow data format";
constexpr const char* kDoneLine = "\r Transform End ,thanks.\n";
// perror texts
constexpr const char* kInputError = "input file";
constexpr const char* kWriteError = "Write Error!!";
constexpr const char* kOutputError = "output file";
constexpr const char* kLeftoverError = "Tovrik: could not remove the unfinished file";
constexpr const char* kSameFileError =
    "Tovrik: the output path names the input file; nothing was written\n";
// The output path, then the length and text of the input's path: its stem.
constexpr const char* kRecordingOutputError =
    "Tovrik: %s is a recording; it was not replaced (the output must be a new name, such as %.*s.wav)\n";
// TOVRIK_KERNEL's value; then the names of the kernels this machine runs
// follow, each after a space, and the line ends.
constexpr const char* kKernelRefusal =
    "Tovrik: TOVRIK_KERNEL=%s is no kernel this machine can run; it runs:";
constexpr const char* kTooLongError =
    "Tovrik: the recording is too long for one WAV file (4 GiB); conversion stopped\n";

}  // namespace tovrik
