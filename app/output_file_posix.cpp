// POSIX systems (and Emscripten, whose page writes to a device and so never
// takes the partial-file road): exclusive creation, fsync, rename, and
// signal handlers that remove the partial file before the process ends.
#ifndef _WIN32
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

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
// it change together: no interrupt sees a file that is not recorded.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t set = endingSignals();
        sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_{};
};

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows a chain of symbolic links to the path of the file they lead to,
// which need not exist yet (a dangling link names the file to create).
bool followLinks(const char* path, std::string& target) {
    target = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (hops == 40) {
            errno = ELOOP;
            return false;
        }
        char link[PATH_MAX];
        ssize_t length = readlink(target.c_str(), link, sizeof link);
        if (length < 0) return false;
        if (static_cast<size_t>(length) == sizeof link) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::string next = link[0] == '/' ? std::string() : folderOf(target);
        next.append(link, static_cast<size_t>(length));
        target = next;
    }
}

// O_EXCL fails on any existing name, a link included; O_NOFOLLOW says so
// twice. Mode 0666 less the umask, as opening the output would have given.
int createPartial(OutputFile& file) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        char random[kPartialRandomLength + 1];
        makeRandomPart(static_cast<unsigned long long>(getpid()), random);
        file.partialPath = partialPathFor(file.targetPath, random);
        SignalsHeld held;
        int fd = open(file.partialPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            gPartialToRemove.store(file.partialPath.c_str());
            return fd;
        }
        if (errno != EEXIST) break;
    }
    file.partialPath.clear();
    return -1;
}

// The replacement keeps the old file's permission bits and, where the
// system lets this user give it away, its owner and group.
bool keepAttributes(int fd, const struct stat& old) {
    struct stat now {};
    if (fstat(fd, &now) != 0) return false;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not permitted is not a failure: the new file is this user's.
        }
    }
    return fchmod(fd, old.st_mode & 07777) == 0;
}

bool openDirectly(const char* outputPath, OutputFile& file) {
    file.targetPath = outputPath;
    file.stream = std::fopen(outputPath, "wb");
    return file.stream != nullptr;
}

// Keeps errno across cleaning up.
bool failKeepingErrno(OutputFile& file) {
    int error = errno;
    abandonOutputFile(file);
    errno = error;
    return false;
}

}  // namespace

bool openOutputFile(const char* outputPath, OutputFile& file) {
    struct stat old {};
    bool exists = stat(outputPath, &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return openDirectly(outputPath, file);
    if (!followLinks(outputPath, file.targetPath)) return false;
    if (!namesAFile(file.targetPath)) return openDirectly(outputPath, file);
    // A file this user may not write stays protected, as opening it would.
    if (exists && access(file.targetPath.c_str(), W_OK) != 0) return false;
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
    file.stream = fdopen(fd, "wb");
    if (!file.stream) {
        close(fd);
        return failKeepingErrno(file);
    }
    return true;
}

bool commitOutputFile(OutputFile& file) {
    std::FILE* stream = file.stream;
    file.stream = nullptr;
    if (file.partialPath.empty()) return std::fclose(stream) == 0;
    // On disk before the rename, so that after a power cut the output path
    // holds the old file or the whole new one.
    bool written = std::fflush(stream) == 0 && fsync(fileno(stream)) == 0;
    int error = errno;
    if (std::fclose(stream) != 0 && written) {
        written = false;
        error = errno;
    }
    errno = error;
    if (!written) return failKeepingErrno(file);
    SignalsHeld held;
    if (std::rename(file.partialPath.c_str(), file.targetPath.c_str()) != 0) return failKeepingErrno(file);
    gPartialToRemove.store(nullptr);
    file.partialPath.clear();
    restoreHandlers();
    return true;
}

bool abandonOutputFile(OutputFile& file) {
    if (file.stream) std::fclose(file.stream);
    file.stream = nullptr;
    if (file.partialPath.empty()) return true;
    SignalsHeld held;
    bool removed = unlink(file.partialPath.c_str()) == 0;
    int error = errno;
    gPartialToRemove.store(nullptr);
    restoreHandlers();
    if (removed) file.partialPath.clear();  // else kept, for the report
    errno = error;
    return removed;
}

}  // namespace tovrik
#endif
