/*
 * Tracks the shown percentage of input read: startProgress sets the first threshold,
 * updateProgress adds each read's code width and recomputes only once bytes reach nextChangeAt,
 * and updatesBeforeChange counts reads that stay below it.
 */
#include "convert/progress.h"

#include <algorithm>

#include "convert/ffrev.h"
#include "convert/mul_div.h"

namespace tovrik {

uint64_t percentShown(uint64_t bytes, uint64_t inputSize) {
    return mulDivFloor(bytes, 100, inputSize);
}

// The percentage only grows, so nothing can change before that point.
uint64_t firstBytesAbove(uint64_t percent, uint64_t inputSize) {
    // With inputSize 1000 and percent 0: ceil(1 × 1000 / 100) = 10 bytes, where floor(10 × 100 /
    // 1000) first gives 1.
    return mulDivCeil(percent + 1, inputSize, 100);
}

ProgressCounter startProgress(uint64_t inputSize) {
    ProgressCounter progress;
    progress.inputSize = inputSize > 0 ? inputSize : 1;  // a file that was empty when measured
    progress.nextChangeAt = firstBytesAbove(0, progress.inputSize);
    return progress;
}

bool updateProgress(ProgressCounter& progress, int codeWidth) {
    progress.bytes += static_cast<uint64_t>(codeWidth);
    if (progress.bytes < progress.nextChangeAt) return false;
    progress.lastShown = percentShown(progress.bytes, progress.inputSize);
    progress.nextChangeAt = firstBytesAbove(progress.lastShown, progress.inputSize);
    return true;
}

void creditSkippedBlock(ProgressCounter& progress) {
    // No threshold is checked here; the next updateProgress sees these bytes.
    progress.bytes += kFfRevBlockSize;
}

size_t updatesBeforeChange(const ProgressCounter& progress, int codeWidth) {
    if (progress.bytes >= progress.nextChangeAt) return 0;
    // With nextChangeAt 10, bytes 0 and width 4: (10 − 0 − 1) / 4 = 2 quiet reads, at 4 and 8; the
    // third reaches 12.
    uint64_t updates = (progress.nextChangeAt - progress.bytes - 1) / static_cast<uint64_t>(codeWidth);
    return static_cast<size_t>(std::min<uint64_t>(updates, SIZE_MAX));  // a 32-bit size_t
}

}  // namespace tovrik
