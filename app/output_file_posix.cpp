// POSIX systems (and Emscripten, whose page writes to a device and so never
// takes the partial-file road): exclusive creation, fsync, rename, and
// signal handlers that remove the partial file before the process ends.
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "app/output_file.h"

namespace tovrik {
namespace {

// The partial file an interrupt must remove, set only while it exists. A
// lock-free atomic pointer may be read in a signal handler.
std::atomic<const char*> gPartialToRemove{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free, "read from a signal handler");

// Ctrl-C, closing the terminal, kill's default, Ctrl-\, a closed pipe on the
// console, a file-size limit: each ends the process, so each removes the
// partial file first.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGXFSZ};
constexpr int kSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];
struct sigaction gPrevious[kSignalCount];
bool gInstalled[kSignalCount] = {};

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndingSignals) sigaddset(&set, signal);
    return set;
}

// Only async-signal-safe calls: unlink a path prepared beforehand, then end
// the way the signal asks, so the shell sees 128 + its number.
extern "C" void removePartialAndEnd(int signal) {
    const char* path = gPartialToRemove.load();
    if (path) unlink(path);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t self;
    sigemptyset(&self);
    sigaddset(&self, signal);
    sigprocmask(SIG_UNBLOCK, &self, nullptr);
    raise(signal);
}

// A signal the caller ignores (nohup, a background job) stays ignored.
void installHandlers() {
    struct sigaction action {};
    action.sa_handler = removePartialAndEnd;
    action.sa_mask = endingSignals();  // one handler at a time
    for (int i = 0; i < kSignalCount; ++i) {
        if (gInstalled[i] || sigaction(kEndingSignals[i], nullptr, &gPrevious[i]) != 0) continue;
        if (gPrevious[i].sa_handler == SIG_IGN) continue;
        gInstalled[i] = sigaction(kEndingSignals[i], &action, nullptr) == 0;
    }
}

void restoreHandlers() {
    for (int i = 0; i < kSignalCount; ++i) {
        if (gInstalled[i]) sigaction(kEndingSignals[i], &gPrevious[i], nullptr);
        gInstalled[i] = false;
    }
}

// Holds the ending signals back while the partial file and the record of
// it change together: no interrupt sees a file that is not recorded. A
// held signal arrives as soon as they are released.
sigset_t holdSignals() {
    sigset_t set = endingSignals();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &set, &previous);
    return previous;
}

void releaseSignals(const sigset_t& previous) {
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// Copies text into out, or fails with ENAMETOOLONG.
bool copyPath(char* out, const char* text, size_t length) {
    if (length >= kMaxPathBytes) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(out, text, length);
    out[length] = '\0';
    return true;
}

// Follows a chain of symbolic links to the path of the file they lead to,
// which need not exist yet (a dangling link names the file to create).
bool followLinks(const char* path, char (&target)[kMaxPathBytes]) {
    if (!copyPath(target, path, std::strlen(path))) return false;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (lstat(target, &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (hops == 40) {
            errno = ELOOP;
            return false;
        }
        char link[kMaxPathBytes];
        ssize_t length = readlink(target, link, sizeof link);
        if (length < 0) return false;
        if (static_cast<size_t>(length) >= sizeof link) {
            errno = ENAMETOOLONG;
            return false;
        }
        // A relative link is read from the folder the link is in.
        const char* slash = std::strrchr(target, '/');
        size_t folder = link[0] != '/' && slash ? static_cast<size_t>(slash - target + 1) : 0;
        if (folder + static_cast<size_t>(length) >= kMaxPathBytes) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::memcpy(target + folder, link, static_cast<size_t>(length));
        target[folder + static_cast<size_t>(length)] = '\0';
    }
}

// O_EXCL fails on any existing name, a link included; O_NOFOLLOW says so
// twice. Mode 0666 less the umask, as opening the output would have given.
int createPartial(OutputFile& file) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        uint64_t seed = static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
        char random[kPartialRandomLength + 1];
        makeRandomPart(seed ^ (static_cast<uint64_t>(getpid()) << 40), random);
        if (!partialPathFor(file.targetPath, random, file.partialPath, sizeof file.partialPath)) return -1;
        sigset_t held = holdSignals();
        int fd = open(file.partialPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        int error = errno;
        if (fd >= 0) gPartialToRemove.store(file.partialPath);
        releaseSignals(held);
        if (fd >= 0) return fd;
        errno = error;
        if (error != EEXIST) break;
    }
    file.partialPath[0] = '\0';
    return -1;
}

// The replacement keeps the old file's permission bits (0777: never a
// set-user-ID, set-group-ID or sticky bit, which a WAV file has no use for)
// and, where the system lets this user give it away, its owner and group.
bool keepAttributes(int fd, const struct stat& old) {
    struct stat now {};
    if (fstat(fd, &now) != 0) return false;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not permitted is not a failure: the new file is this user's.
        }
    }
    return fchmod(fd, old.st_mode & 0777) == 0;
}

bool openDirectly(const char* outputPath, OutputFile& file) {
    file.targetPath[0] = '\0';
    file.partialPath[0] = '\0';
    file.stream = std::fopen(outputPath, "wb");
    return file.stream != nullptr;
}

}  // namespace

bool syncToDisk(std::FILE* stream) {
    return fsync(fileno(stream)) == 0;
}

bool openOutputFile(const char* outputPath, OutputFile& file) {
    struct stat old {};
    bool exists = stat(outputPath, &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return openDirectly(outputPath, file);
    if (!followLinks(outputPath, file.targetPath)) return false;
    if (!namesAFile(file.targetPath)) return openDirectly(outputPath, file);
    // A file this user may not write stays protected, as opening it would.
    if (exists && access(file.targetPath, W_OK) != 0) return false;
    installHandlers();
    int fd = createPartial(file);
    if (fd < 0) {
        int error = errno;
        restoreHandlers();
        errno = error;
        return false;
    }
    if (exists && !keepAttributes(fd, old)) {
        close(fd);
        return failKeepingErrno(file);
    }
    return streamPartial(file, fd);
}

std::FILE* streamOnDescriptor(int fd) {
    return fdopen(fd, "wb");
}

void closeDescriptor(int fd) {
    close(fd);
}

bool movePartialOverTarget(OutputFile& file) {
    sigset_t held = holdSignals();
    bool moved = std::rename(file.partialPath, file.targetPath) == 0;
    int error = errno;
    if (moved) {
        gPartialToRemove.store(nullptr);
        file.partialPath[0] = '\0';
        restoreHandlers();
    }
    releaseSignals(held);
    errno = error;
    return moved;
}

bool abandonOutputFile(OutputFile& file) {
    if (file.stream) std::fclose(file.stream);
    file.stream = nullptr;
    if (file.partialPath[0] == '\0') return true;
    sigset_t held = holdSignals();
    bool removed = unlink(file.partialPath) == 0;
    int error = errno;
    gPartialToRemove.store(nullptr);
    restoreHandlers();
    if (removed) file.partialPath[0] = '\0';  // else kept, for the report
    releaseSignals(held);
    errno = error;
    return removed;
}

}  // namespace tovrik
#endif
