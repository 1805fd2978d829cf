// The WAV file appears whole or not at all. It is written to a new partial
// file beside the output and moved over the output path only once it is
// complete; a failure or an interrupt removes the partial file and leaves
// the output path as it was. An output that exists and is not a regular
// file (a device such as /dev/null, a FIFO, a terminal) cannot be replaced
// and is written directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tovrik {

// The partial file is named after the output, hidden on POSIX systems:
// ".talk.wav.tovrik-partial-" and six random letters or digits.
constexpr const char* kPartialMarker = ".tovrik-partial-";
constexpr int kPartialRandomLength = 6;

// Room for a path; longer ones are refused as too long. Fixed, so that the
// paths need no allocation and a signal handler may read them.
constexpr size_t kMaxPathBytes = 4096;

struct OutputFile {
    std::FILE* stream = nullptr;
    char targetPath[kMaxPathBytes] = {};   // where the finished WAV goes: the output, links followed
    char partialPath[kMaxPathBytes] = {};  // empty when the output is written directly
};

// Opens the output for writing: a partial file created exclusively in the
// target's folder (never through a link planted there), with the existing
// output's permission bits, or the output itself when it is not a regular
// file. On failure returns false with errno set, and nothing is left.
bool openOutputFile(const char* outputPath, OutputFile& file);

// Flushes the partial file to disk, closes it and moves it over the target.
// On failure returns false with errno from the failing step; the partial
// file is then gone and the target untouched.
bool commitOutputFile(OutputFile& file);

// Closes the stream and removes the partial file. Returns false, with errno
// set, only if the partial file could not be removed; its path is then kept.
bool abandonOutputFile(OutputFile& file);

// Shared by the platform files (output_file.cpp), or written by each
// (output_file_posix.cpp, output_file_windows.cpp) for the others.

// The platform's step of a commit: moves the closed partial file over the
// target where no signal or console event can come between, and forgets
// the partial file. False, with errno set, if the move failed; the partial
// file is then still there.
bool movePartialOverTarget(OutputFile& file);

// The platform's stream writing to a file descriptor (null on failure),
// and its close of one.
std::FILE* streamOnDescriptor(int fd);
void closeDescriptor(int fd);

// The new partial file's descriptor made the output's stream. On failure
// the descriptor is closed and the output abandoned, errno kept.
bool streamPartial(OutputFile& file, int fd);

// Abandons the output (abandonOutputFile) and returns false, keeping errno
// from the failure that called for it.
bool failKeepingErrno(OutputFile& file);

// False for a path that names no file (empty, or ending in a separator):
// such a path is handed to the system as it is, to fail as it would.
bool namesAFile(const char* path);

// The partial file's path for a target path: same folder, the name cut so
// that the whole stays within a file name's 255 bytes. False, with errno
// ENAMETOOLONG, when it does not fit in out.
bool partialPathFor(const char* targetPath, const char* randomPart, char* out, size_t outSize);

// Flushes the stream, syncs its file to disk and closes it. False, with
// errno from the first step that failed, if any did; closed either way.
bool syncAndClose(std::FILE* stream);

// The system's own sync of an open file: true when its data is on disk.
bool syncToDisk(std::FILE* stream);

// Fills out with kPartialRandomLength letters or digits, new on every call
// for a seed that differs between processes and moments.
void makeRandomPart(uint64_t seed, char (&out)[kPartialRandomLength + 1]);

}  // namespace tovrik
