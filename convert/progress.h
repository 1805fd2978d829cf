// The running percentage of the input consumed. Counting only: the caller
// shows the value.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovrik {

// Counts input bytes consumed. The percentage shown is 100 * bytes / input
// size, rounded down and exact for every size a 64-bit file offset can hold
// (100 * bytes passes 64 bits from 164 PiB on). The byte count itself stays
// within the input size plus a few blocks and frames.
struct ProgressCounter {
    uint64_t bytes = 513;  // the header, plus one byte the recorder counts too
    uint64_t inputSize = 1;
    uint64_t lastShown = 0;
    uint64_t nextChangeAt = 0;  // bytes at which the shown value next changes
};

ProgressCounter startProgress(uint64_t inputSize);

// 100 * bytes / inputSize, rounded down (UINT64_MAX if it passes 64 bits).
uint64_t percentShown(uint64_t bytes, uint64_t inputSize);

// The smallest byte count whose percentage exceeds percent (UINT64_MAX if
// there is none below 2^64).
uint64_t firstBytesAbove(uint64_t percent, uint64_t inputSize);

// Counts one read attempt of codeWidth bytes. Returns true when the shown
// percentage has changed; lastShown then holds the new value.
bool updateProgress(ProgressCounter& progress, int codeWidth);

// A skipped FF/REV block counts as consumed; it shows on the next update.
void creditSkippedBlock(ProgressCounter& progress);

// How many further updates of codeWidth bytes leave the shown value alone.
size_t updatesBeforeChange(const ProgressCounter& progress, int codeWidth);

// Counts updates that are known not to change the shown value.
inline void countQuietUpdates(ProgressCounter& progress, int codeWidth, size_t updates) {
    progress.bytes += static_cast<uint64_t>(codeWidth) * updates;
}

}  // namespace tovrik
