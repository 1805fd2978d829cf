#include "convert/ffrev.h"

#include <cstdint>
#include <cstring>

namespace tovrik {

namespace {

// Paths arrive as UTF-8 (on Windows too, by the manifest's code page), so a
// character is a byte that does not continue the one before: a two-letter
// name in Cyrillic or Korean is two characters, as its owner sees it.
size_t characterCount(const char* text) {
    size_t count = 0;
    for (; *text; ++text) count += (static_cast<unsigned char>(*text) & 0xC0) != 0x80;
    return count;
}

}  // namespace

NameReading readingByName(const char* inputPath) {
    if (characterCount(inputPath) <= 3) return NameReading::ShortName;
    // "rk" and "RK" are ASCII: as bytes they end the path only when they are
    // its last two characters.
    const char* lastTwo = inputPath + std::strlen(inputPath) - 2;
    bool plain = std::strcmp(lastTwo, "rk") == 0 || std::strcmp(lastTwo, "RK") == 0;
    return plain ? NameReading::EndsInRk : NameReading::FfRevBlocks;
}

uint32_t detectFfRevBlocks(const char* inputPath) {
    return readingByName(inputPath) == NameReading::FfRevBlocks ? kFfRevInterval : 0;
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
