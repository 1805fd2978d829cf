// FF/REV blocks: recorder files other than *.rk carry a 512-byte block of
// fast-forward/rewind data after every 12288 bytes of audio frames.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovrik {

constexpr uint32_t kFfRevInterval = 12288;
constexpr uint32_t kFfRevBlockSize = 512;

struct SkipCounter {
    uint32_t interval = 0;  // 0 for a plain file
    uint64_t bytes = 0;     // frame bytes counted since the data start or the last block
};

// How the name rule reads a file, and why: the page tells its user.
enum class NameReading {
    FfRevBlocks = 0,  // longer than 3 characters, not ending in "rk" or "RK"
    EndsInRk = 1,     // plain
    ShortName = 2,    // plain: 3 characters or fewer
};

// The recorder's own rule, by name alone: a path longer than 3 characters
// whose last two are neither "rk" nor "RK" has blocks. Characters, not
// bytes, where the path is UTF-8; bytes where it is not (an 8-bit name).
NameReading readingByName(const char* inputPath);

// The same rule as the converter takes it: the interval, 0 for none.
uint32_t detectFfRevBlocks(const char* inputPath);

// Counts one read attempt of codeWidth bytes, whatever it delivered.
// Returns true when a block follows and must be stepped over.
bool countRead(SkipCounter& counter, int codeWidth);

// How many further reads can be counted before the one that ends on a block
// boundary (SIZE_MAX when none ever will).
size_t readsBeforeNextBlock(const SkipCounter& counter, int codeWidth);

}  // namespace tovrik
