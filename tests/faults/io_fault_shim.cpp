// Preloaded into Tovrik by the fault tests (LD_PRELOAD). Counts the file
// operations the program makes on its own files (open, read, write, seek,
// tell, flush, close; for the partial file beside the output also create,
// wrap in a stream, set its mode, sync, rename) and makes the k-th one fail
// the way a real device would, k given by TOVRIK_FAULT_AT (0: count only),
// or the first of a kind named by TOVRIK_FAULT_ON.
// The operation it failed is written to the file named by TOVRIK_FAULT_LOG
// as "<operation> <input|output> <before|after>", the last word telling
// whether the output had been opened yet. With TOVRIK_FAULT_REMOVE set,
// every removal of the partial file fails too (a removal only ever follows
// another failure, so the walk alone never reaches it). glibc only: it sets
// the stream's error flag directly. Each symbol is defined under its own
// name, 32- and 64-bit offsets alike.
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

FILE* gInput = nullptr;
FILE* gOutput = nullptr;
int gPartialFd = -1;
bool gOutputOpened = false;
long gCount = 0;

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

const char* roleOf(FILE* stream) {
    if (stream && stream == gInput) return "input";
    if (stream && stream == gOutput) return "output";
    return nullptr;
}

// True when this operation is the one to fail: the k-th counted, or the
// first one matching TOVRIK_FAULT_ON ("<operation> <role> <before|after>").
// Records it.
bool faultHere(const char* operation, const char* role) {
    if (!role) return false;
    static const long failAt = [] {
        const char* at = std::getenv("TOVRIK_FAULT_AT");
        return at ? std::atol(at) : 0;
    }();
    static const char* const failOn = std::getenv("TOVRIK_FAULT_ON");
    static bool failedOn = false;
    char line[128];
    int n = std::snprintf(line, sizeof line, "%s %s %s\n", operation, role, gOutputOpened ? "after" : "before");
    if (failOn) {
        if (failedOn || std::strncmp(line, failOn, static_cast<size_t>(n - 1)) != 0 ||
            std::strlen(failOn) != static_cast<size_t>(n - 1)) {
            return false;
        }
        failedOn = true;
    } else if (++gCount != failAt) {
        return false;
    }
    if (const char* log = std::getenv("TOVRIK_FAULT_LOG")) {
        int fd = open(log, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            if (write(fd, line, static_cast<size_t>(n)) != n) std::abort();
            close(fd);
        }
    }
    return true;
}

// The run's own two files are told apart from anything else a runtime may
// open by their paths, given in TOVRIK_FAULT_INPUT and TOVRIK_FAULT_OUTPUT.
const char* roleOfPath(const char* path) {
    const char* input = std::getenv("TOVRIK_FAULT_INPUT");
    const char* output = std::getenv("TOVRIK_FAULT_OUTPUT");
    if (input && std::strcmp(path, input) == 0) return "input";
    if (output && std::strcmp(path, output) == 0) return "output";
    return nullptr;
}

// The partial file: in the output's folder, named "." + the output's name
// + ".tovrik-partial-" + random letters.
bool isPartial(const char* path) {
    const char* output = std::getenv("TOVRIK_FAULT_OUTPUT");
    if (!output || !path) return false;
    const char* slash = std::strrchr(output, '/');
    size_t folder = slash ? static_cast<size_t>(slash - output + 1) : 0;
    if (std::strncmp(path, output, folder) != 0 || path[folder] != '.') return false;
    const char* name = output + folder;
    size_t nameLength = std::strlen(name);
    return std::strncmp(path + folder + 1, name, nameLength) == 0 &&
           std::strncmp(path + folder + 1 + nameLength, ".tovrik-partial-", 16) == 0;
}

const char* roleOfFd(int fd) {
    return fd >= 0 && fd == gPartialFd ? "output" : nullptr;
}

int openFd(const char* symbol, const char* path, int flags, mode_t mode) {
    const char* role = isPartial(path) && (flags & O_CREAT) ? "output" : nullptr;
    if (faultHere("create", role)) {
        errno = ENOSPC;
        return -1;
    }
    int fd = real<int (*)(const char*, int, ...)>(symbol)(path, flags, mode);
    if (fd >= 0 && role) gPartialFd = fd, gOutputOpened = true;
    return fd;
}

FILE* openFile(const char* symbol, const char* path, const char* mode) {
    const char* role = roleOfPath(path);
    if (faultHere("open", role)) {
        errno = mode[0] == 'r' ? EACCES : ENOSPC;
        return nullptr;
    }
    FILE* stream = real<FILE* (*)(const char*, const char*)>(symbol)(path, mode);
    if (stream && role && std::strcmp(role, "input") == 0) gInput = stream;
    if (stream && role && std::strcmp(role, "output") == 0) gOutput = stream, gOutputOpened = true;
    return stream;
}

void markFailed(FILE* stream, int error) {
    stream->_flags |= _IO_ERR_SEEN;
    errno = error;
}

template <typename Offset>
int seekFile(const char* symbol, FILE* stream, Offset offset, int whence) {
    if (faultHere("seek", roleOf(stream))) {
        errno = EIO;
        return -1;
    }
    return real<int (*)(FILE*, Offset, int)>(symbol)(stream, offset, whence);
}

template <typename Offset>
Offset tellFile(const char* symbol, FILE* stream) {
    if (faultHere("tell", roleOf(stream))) {
        errno = EIO;
        return -1;
    }
    return real<Offset (*)(FILE*)>(symbol)(stream);
}

}  // namespace

extern "C" {

FILE* fopen(const char* path, const char* mode) { return openFile("fopen", path, mode); }
FILE* fopen64(const char* path, const char* mode) { return openFile("fopen64", path, mode); }

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = (flags & O_CREAT) ? va_arg(args, mode_t) : 0;
    va_end(args);
    return openFd("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = (flags & O_CREAT) ? va_arg(args, mode_t) : 0;
    va_end(args);
    return openFd("open64", path, flags, mode);
}

FILE* fdopen(int fd, const char* mode) {
    const char* role = roleOfFd(fd);
    if (faultHere("wrap", role)) {
        errno = ENOMEM;
        return nullptr;
    }
    FILE* stream = real<FILE* (*)(int, const char*)>("fdopen")(fd, mode);
    if (stream && role) gOutput = stream;
    return stream;
}

int fchmod(int fd, mode_t mode) {
    if (faultHere("chmod", roleOfFd(fd))) {
        errno = EPERM;
        return -1;
    }
    return real<int (*)(int, mode_t)>("fchmod")(fd, mode);
}

int fsync(int fd) {
    if (faultHere("sync", roleOfFd(fd))) {
        errno = EIO;
        return -1;
    }
    return real<int (*)(int)>("fsync")(fd);
}

int rename(const char* from, const char* to) {
    if (faultHere("rename", isPartial(from) ? "output" : nullptr)) {
        errno = EXDEV;
        return -1;
    }
    return real<int (*)(const char*, const char*)>("rename")(from, to);
}

int unlink(const char* path) {
    if (isPartial(path) && std::getenv("TOVRIK_FAULT_REMOVE")) {
        errno = EIO;
        return -1;
    }
    return real<int (*)(const char*)>("unlink")(path);
}

size_t fread(void* buffer, size_t size, size_t count, FILE* stream) {
    if (faultHere("read", roleOf(stream))) {
        markFailed(stream, EIO);
        return 0;
    }
    return real<size_t (*)(void*, size_t, size_t, FILE*)>("fread")(buffer, size, count, stream);
}

size_t fwrite(const void* buffer, size_t size, size_t count, FILE* stream) {
    if (faultHere("write", roleOf(stream))) {
        markFailed(stream, ENOSPC);
        return 0;
    }
    return real<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite")(buffer, size, count, stream);
}

int fseek(FILE* stream, long offset, int whence) { return seekFile("fseek", stream, offset, whence); }
int fseeko(FILE* stream, off_t offset, int whence) { return seekFile("fseeko", stream, offset, whence); }
int fseeko64(FILE* stream, off64_t offset, int whence) { return seekFile("fseeko64", stream, offset, whence); }
long ftell(FILE* stream) { return tellFile<long>("ftell", stream); }
off_t ftello(FILE* stream) { return tellFile<off_t>("ftello", stream); }
off64_t ftello64(FILE* stream) { return tellFile<off64_t>("ftello64", stream); }

int fflush(FILE* stream) {
    if (faultHere("flush", roleOf(stream))) {
        markFailed(stream, ENOSPC);
        return EOF;
    }
    return real<int (*)(FILE*)>("fflush")(stream);
}

// The stream is closed all the same, as a real failed close does.
int fclose(FILE* stream) {
    bool fail = faultHere("close", roleOf(stream));
    if (stream == gInput) gInput = nullptr;
    if (stream == gOutput) gOutput = nullptr, gPartialFd = -1;
    int result = real<int (*)(FILE*)>("fclose")(stream);
    if (!fail) return result;
    errno = EIO;
    return EOF;
}

}  // extern "C"
