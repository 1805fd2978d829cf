#include "app/output_file.h"

#include <chrono>
#include <cstdint>

namespace tovrik {
namespace {

constexpr size_t kMaxFileName = 255;  // bytes, on every common file system

bool isSeparator(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\' || c == ':';  // "C:talk.wav" names a file in C:'s current folder
#else
    return c == '/';
#endif
}

bool isUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

bool namesAFile(const std::string& path) {
    return !path.empty() && !isSeparator(path.back());
}

std::string partialPathFor(const std::string& targetPath, const char* randomPart) {
    size_t nameStart = targetPath.size();
    while (nameStart > 0 && !isSeparator(targetPath[nameStart - 1])) --nameStart;
    std::string name = targetPath.substr(nameStart);
    size_t room = kMaxFileName - 1 - std::char_traits<char>::length(kPartialMarker) - kPartialRandomLength;
    if (name.size() > room) {
        size_t cut = room;
        while (cut > 0 && isUtf8Continuation(name[cut])) --cut;  // whole characters only
        name.resize(cut);
    }
    return targetPath.substr(0, nameStart) + "." + name + kPartialMarker + randomPart;
}

// Six letters or digits, different for every call: the clock, the process
// and a counter mixed (splitmix64). Creation is exclusive, so a clash only
// costs another try.
void makeRandomPart(unsigned long long processId, char (&out)[kPartialRandomLength + 1]) {
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static uint64_t counter = 0;
    uint64_t x = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
                 (processId << 32) ^ (++counter * 0x9E3779B97F4A7C15ull);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    for (int i = 0; i < kPartialRandomLength; ++i, x /= 62) out[i] = kAlphabet[x % 62];
    out[kPartialRandomLength] = '\0';
}

}  // namespace tovrik
