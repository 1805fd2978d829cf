// Windows: exclusive creation, FlushFileBuffers, MoveFileExA over the
// target, and a console control handler that removes the partial file when
// Ctrl-C, Ctrl-Break or closing the console window ends the process. The
// narrow (*A) functions take the process's code page, UTF-8 when the
// manifest asks for it.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "app/output_file.h"

namespace tovrik {
namespace {

// The control handler runs on a thread of its own; the lock makes the
// partial file and the record of it change together.
SRWLOCK gLock = SRWLOCK_INIT;
const char* gPartialToRemove = nullptr;

// Ends the process with the status of an interrupted program, as the
// system's own handler does (some Windows layers end it with 0 instead).
// The lock is kept: nothing may start a new partial file meanwhile.
BOOL WINAPI removePartialAndEnd(DWORD /*event*/) {
    AcquireSRWLockExclusive(&gLock);
    if (gPartialToRemove) DeleteFileA(gPartialToRemove);  // gone once the process ends and closes it
    ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

void installHandler() {
    static const bool installed = SetConsoleCtrlHandler(removePartialAndEnd, TRUE) != 0;
    (void)installed;
}

class Locked {
public:
    Locked() { AcquireSRWLockExclusive(&gLock); }
    ~Locked() { ReleaseSRWLockExclusive(&gLock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

// The C library's messages are chosen by errno.
int errnoFor(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_INVALID_NAME:
            return EINVAL;
        default:
            return EIO;
    }
}

bool openDirectly(const char* outputPath, OutputFile& file) {
    file.targetPath[0] = '\0';
    file.partialPath[0] = '\0';
    file.stream = std::fopen(outputPath, "wb");
    return file.stream != nullptr;
}

// What the output path names now: nothing, a device or folder (written
// directly), or a file whose final path, links followed, is the target.
enum class Existing { kNothing, kDirect, kFile, kTooLong };

Existing examine(const char* outputPath, OutputFile& file) {
    if (std::strlen(outputPath) >= sizeof file.targetPath) {
        errno = ENAMETOOLONG;
        return Existing::kTooLong;
    }
    std::strcpy(file.targetPath, outputPath);
    HANDLE handle = CreateFileA(outputPath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Existing::kNothing;
    Existing kind = Existing::kFile;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        kind = Existing::kDirect;
    } else if (GetFileAttributesA(outputPath) & FILE_ATTRIBUTE_REPARSE_POINT) {
        char final[kMaxPathBytes];
        DWORD length = GetFinalPathNameByHandleA(handle, final, sizeof final, FILE_NAME_NORMALIZED);
        if (length > 0 && length < sizeof final) std::memcpy(file.targetPath, final, length + 1);
    }
    CloseHandle(handle);
    return kind;
}

bool createPartial(OutputFile& file, HANDLE& handle) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        char random[kPartialRandomLength + 1];
        makeRandomPart(static_cast<uint64_t>(now.QuadPart) ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 40),
                       random);
        if (!partialPathFor(file.targetPath, random, file.partialPath, sizeof file.partialPath)) return false;
        Locked locked;
        // Share-delete lets the control handler remove it while it is open.
        handle = CreateFileA(file.partialPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            gPartialToRemove = file.partialPath;
            return true;
        }
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    DWORD error = GetLastError();
    file.partialPath[0] = '\0';
    errno = errnoFor(error);
    return false;
}

}  // namespace

bool syncToDisk(std::FILE* stream) {
    return _commit(_fileno(stream)) == 0;
}

bool openOutputFile(const char* outputPath, OutputFile& file) {
    Existing existing = examine(outputPath, file);
    if (existing == Existing::kTooLong) return false;
    if (existing == Existing::kDirect || !namesAFile(file.targetPath)) return openDirectly(outputPath, file);
    // A read-only file stays protected, as opening it would.
    if (existing == Existing::kFile && (GetFileAttributesA(file.targetPath) & FILE_ATTRIBUTE_READONLY)) {
        errno = EACCES;
        return false;
    }
    installHandler();
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (!createPartial(file, handle)) return false;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return failKeepingErrno(file);
    }
    return streamPartial(file, fd);
}

std::FILE* streamOnDescriptor(int fd) {
    return _fdopen(fd, "wb");
}

void closeDescriptor(int fd) {
    _close(fd);
}

bool movePartialOverTarget(OutputFile& file) {
    Locked locked;
    if (!MoveFileExA(file.partialPath, file.targetPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        errno = errnoFor(GetLastError());
        return false;
    }
    gPartialToRemove = nullptr;
    file.partialPath[0] = '\0';
    return true;
}

bool abandonOutputFile(OutputFile& file) {
    if (file.stream) std::fclose(file.stream);
    file.stream = nullptr;
    if (file.partialPath[0] == '\0') return true;
    Locked locked;
    if (!DeleteFileA(file.partialPath)) {
        errno = errnoFor(GetLastError());
        gPartialToRemove = nullptr;
        return false;  // the path is kept, for the report
    }
    gPartialToRemove = nullptr;
    file.partialPath[0] = '\0';
    return true;
}

}  // namespace tovrik
#endif
