#include "app/ffrev.h"

#include <cstdint>
#include <cstring>

namespace tovrik {

uint32_t detectFfRevBlocks(const char* inputPath) {
    size_t length = std::strlen(inputPath);
    if (length <= 3) return 0;
    const char* lastTwo = inputPath + length - 2;
    bool plain = std::strcmp(lastTwo, "rk") == 0 || std::strcmp(lastTwo, "RK") == 0;
    return plain ? 0 : kFfRevInterval;
}

// The counter grows by the code width, not by what the read delivered, and
// a block is due only when it lands on the interval exactly: with 5-bit
// frames it steps over 12288 and never does, so 5-bit files skip nothing.
bool countRead(SkipCounter& counter, int codeWidth) {
    counter.bytes += static_cast<uint64_t>(codeWidth);
    if (counter.interval == 0 || counter.bytes != counter.interval) return false;
    counter.bytes = 0;
    return true;
}

size_t readsBeforeNextBlock(const SkipCounter& counter, int codeWidth) {
    if (counter.interval == 0 || counter.bytes >= counter.interval) return SIZE_MAX;
    uint64_t left = counter.interval - counter.bytes;
    if (left % static_cast<uint64_t>(codeWidth) != 0) return SIZE_MAX;
    return static_cast<size_t>(left / static_cast<uint64_t>(codeWidth) - 1);
}

}  // namespace tovrik
