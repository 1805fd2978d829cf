/*
 * Reports whether the open input and the output path lead to one file. Windows compares the volume
 * serial number and the file index, and POSIX compares the device and inode numbers. A query that
 * fails, including on an output that does not exist yet, gives false, so the conversion goes on.
 */
#include "app/same_file.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace tovrik {

#ifdef _WIN32
// Windows has no inode numbers in stat(); a file is known by its volume's
// serial number and its index on that volume.
bool isSameFile(std::FILE* input, const char* outputPath) {
    BY_HANDLE_FILE_INFORMATION in{};
    BY_HANDLE_FILE_INFORMATION out{};
    auto inputHandle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(input)));
    if (!GetFileInformationByHandle(inputHandle, &in)) return false;
    // Access 0 with every share mode only queries the file and never conflicts with the input's
    // own open handle. Backup semantics let a folder be opened as well.
    HANDLE outputHandle = CreateFileA(outputPath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (outputHandle == INVALID_HANDLE_VALUE) return false;
    bool known = GetFileInformationByHandle(outputHandle, &out) != 0;
    CloseHandle(outputHandle);
    return known && in.dwVolumeSerialNumber == out.dwVolumeSerialNumber &&
           in.nFileIndexHigh == out.nFileIndexHigh && in.nFileIndexLow == out.nFileIndexLow;
}
#else
bool isSameFile(std::FILE* input, const char* outputPath) {
    struct stat in {};
    struct stat out {};
    // stat follows symbolic links and a hard link shares the inode, so each way of naming the
    // input matches.
    if (fstat(fileno(input), &in) != 0 || stat(outputPath, &out) != 0) return false;
    return in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}
#endif

}  // namespace tovrik
