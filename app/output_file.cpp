#include "app/output_file.h"

#include <cerrno>
#include <cstring>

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

bool namesAFile(const char* path) {
    size_t length = std::strlen(path);
    return length > 0 && !isSeparator(path[length - 1]);
}

bool partialPathFor(const char* targetPath, const char* randomPart, char* out, size_t outSize) {
    size_t nameStart = std::strlen(targetPath);
    while (nameStart > 0 && !isSeparator(targetPath[nameStart - 1])) --nameStart;
    const char* name = targetPath + nameStart;
    size_t nameLength = std::strlen(name);
    size_t room = kMaxFileName - 1 - std::strlen(kPartialMarker) - kPartialRandomLength;
    if (nameLength > room) {
        nameLength = room;
        while (nameLength > 0 && isUtf8Continuation(name[nameLength])) --nameLength;  // whole characters only
    }
    int written = std::snprintf(out, outSize, "%.*s.%.*s%s%s", static_cast<int>(nameStart), targetPath,
                                static_cast<int>(nameLength), name, kPartialMarker, randomPart);
    if (written < 0 || static_cast<size_t>(written) >= outSize) {
        out[0] = '\0';
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

bool failKeepingErrno(OutputFile& file) {
    int error = errno;
    abandonOutputFile(file);
    errno = error;
    return false;
}

bool streamPartial(OutputFile& file, int fd) {
    file.stream = streamOnDescriptor(fd);
    if (file.stream) return true;
    closeDescriptor(fd);
    return failKeepingErrno(file);
}

bool commitOutputFile(OutputFile& file) {
    std::FILE* stream = file.stream;
    file.stream = nullptr;
    if (file.partialPath[0] == '\0') return std::fclose(stream) == 0;
    // On disk before the move, so that after a power cut the output path
    // holds the old file or the whole new one.
    if (!syncAndClose(stream)) return failKeepingErrno(file);
    return movePartialOverTarget(file) || failKeepingErrno(file);
}

bool syncAndClose(std::FILE* stream) {
    bool written = std::fflush(stream) == 0 && syncToDisk(stream);
    int error = errno;
    if (std::fclose(stream) != 0 && written) {
        written = false;
        error = errno;
    }
    errno = error;
    return written;
}

// Six letters or digits from the seed and a counter, mixed (splitmix64).
// Creation is exclusive, so a clash only costs another try.
void makeRandomPart(uint64_t seed, char (&out)[kPartialRandomLength + 1]) {
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static uint64_t counter = 0;
    uint64_t x = seed ^ (++counter * 0x9E3779B97F4A7C15ull);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    for (int i = 0; i < kPartialRandomLength; ++i, x /= 62) out[i] = kAlphabet[x % 62];
    out[kPartialRandomLength] = '\0';
}

}  // namespace tovrik
