#include "app/recording_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "adpcm/adpcm.h"
#include "app/console.h"

namespace tovrik {

#ifdef _WIN32
constexpr int kReadOnly = O_RDONLY | O_BINARY;
#else
constexpr int kReadOnly = O_RDONLY | O_CLOEXEC;
#endif

// One byte, read with the plain file functions. A file that cannot be
// opened or read is not known to be a recording, and is replaced as before
// (opening it for writing then reports what is wrong with it).
bool isRecording(const char* path) {
    // stat() follows links; only a regular file is opened, as opening a
    // FIFO to read would wait for a writer.
    struct stat info {};
    if (stat(path, &info) != 0 || (info.st_mode & S_IFMT) != S_IFREG) return false;
    int fd = open(path, kReadOnly);
    if (fd < 0) return false;
    uint8_t widthByte = 0;
    bool gotByte = read(fd, &widthByte, 1) == 1;
    close(fd);
    return gotByte && isValidCodeWidth(static_cast<int8_t>(widthByte));
}

namespace {

#ifdef _WIN32
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

// The length of the path without its extension: up to the last dot of the
// file's own name, unless that name starts with it (".notes" has none).
int stemLength(const char* path) {
    const char* name = path;
    for (const char* at = path; *at; ++at) {
        if (std::strchr(kSeparators, *at)) name = at + 1;
    }
    const char* dot = std::strrchr(name, '.');
    const char* end = dot && dot > name ? dot : name + std::strlen(name);
    return static_cast<int>(end - path);
}

}  // namespace

std::string recordingRefusal(const char* inputPath, const char* outputPath) {
    int stem = stemLength(inputPath);
    int length = std::snprintf(nullptr, 0, kRecordingOutputError, outputPath, stem, inputPath);
    std::string line(static_cast<size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(&line[0], line.size() + 1, kRecordingOutputError, outputPath, stem, inputPath);
    return line;
}

}  // namespace tovrik
