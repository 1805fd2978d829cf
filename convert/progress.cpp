#include "convert/progress.h"

#include "convert/ffrev.h"

namespace tovrik {
namespace {

using Wide = unsigned __int128;

uint64_t percentOf(const ProgressCounter& progress) {
    return static_cast<uint64_t>(Wide{progress.bytes} * 100 / progress.inputSize);
}

// The smallest byte count whose percentage exceeds the one last shown.
// The percentage only grows, so nothing can change before that point.
uint64_t firstBytesAbove(uint64_t percent, uint64_t inputSize) {
    Wide bytes = (Wide{percent + 1} * inputSize + 99) / 100;
    return bytes > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(bytes);
}

}  // namespace

ProgressCounter startProgress(uint64_t inputSize) {
    ProgressCounter progress;
    progress.inputSize = inputSize > 0 ? inputSize : 1;  // a file that was empty when measured
    progress.nextChangeAt = firstBytesAbove(0, progress.inputSize);
    return progress;
}

bool updateProgress(ProgressCounter& progress, int codeWidth) {
    progress.bytes += static_cast<uint64_t>(codeWidth);
    if (progress.bytes < progress.nextChangeAt) return false;
    progress.lastShown = percentOf(progress);
    progress.nextChangeAt = firstBytesAbove(progress.lastShown, progress.inputSize);
    return true;
}

void creditSkippedBlock(ProgressCounter& progress) {
    progress.bytes += kFfRevBlockSize;
}

size_t updatesBeforeChange(const ProgressCounter& progress, int codeWidth) {
    if (progress.bytes >= progress.nextChangeAt) return 0;
    return static_cast<size_t>((progress.nextChangeAt - progress.bytes - 1) /
                               static_cast<uint64_t>(codeWidth));
}

}  // namespace tovrik
