#include "convert/ffrev.h"

#include <cstdint>
#include <cstring>

namespace tovrik {

namespace {

// How many bytes continue a UTF-8 sequence that starts with lead, and the
// range its first continuation byte must fall in (which shuts out overlong
// forms, surrogates and code points past U+10FFFF). 0 continuations: ASCII;
// -1: no sequence starts with this byte.
struct Utf8Lead {
    int continuations;
    unsigned char firstLow, firstHigh;
};

Utf8Lead utf8Lead(unsigned char lead) {
    if (lead < 0x80) return {0, 0, 0};
    if (lead < 0xC2) return {-1, 0, 0};
    if (lead < 0xE0) return {1, 0x80, 0xBF};
    if (lead == 0xE0) return {2, 0xA0, 0xBF};
    if (lead == 0xED) return {2, 0x80, 0x9F};
    if (lead < 0xF0) return {2, 0x80, 0xBF};
    if (lead == 0xF0) return {3, 0x90, 0xBF};
    if (lead < 0xF4) return {3, 0x80, 0xBF};
    if (lead == 0xF4) return {3, 0x80, 0x8F};
    return {-1, 0, 0};
}

// The characters of text read as UTF-8, or false where it is not UTF-8.
bool utf8CharacterCount(const unsigned char* text, size_t& count) {
    count = 0;
    while (*text) {
        Utf8Lead lead = utf8Lead(*text++);
        if (lead.continuations < 0) return false;
        for (int i = 0; i < lead.continuations; ++i, ++text) {
            unsigned char low = i == 0 ? lead.firstLow : 0x80, high = i == 0 ? lead.firstHigh : 0xBF;
            if (*text < low || *text > high) return false;  // the terminating zero fails here too
        }
        ++count;
    }
    return true;
}

// Paths arrive as UTF-8 (on Windows too, by the manifest's code page), so
// a two-letter name in Cyrillic or Korean is two characters, as its owner
// sees it. A name in an 8-bit code page (a POSIX file system keeps any
// bytes) is not UTF-8: there each byte is a character, as in the recorder's
// own rule.
size_t characterCount(const char* text) {
    size_t count = 0;
    if (utf8CharacterCount(reinterpret_cast<const unsigned char*>(text), count)) return count;
    return std::strlen(text);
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
