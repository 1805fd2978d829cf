#include "app/recording_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstddef>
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

// A look at one byte, not a stream: a file that cannot be read is not known
// to be a recording and is replaced as before.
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
    return static_cast<int>(dot && dot > name ? dot - path : static_cast<std::ptrdiff_t>(std::strlen(path)));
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
