// Helpers shared by the tests: temporary folders, whole-file I/O, running
// the built binary, and reading back what the converter wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adpcm/adpcm.h"
#include "tests/recorder_reading.h"

namespace tovrik::test {

using Bytes = std::vector<uint8_t>;

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

void writeFile(const std::string& path, const Bytes& bytes);
Bytes readFile(const std::string& path);
bool fileExists(const std::string& path);
// The names in a folder, "." and ".." left out, sorted.
std::vector<std::string> namesIn(const std::string& folder);
// The names in a folder that are unfinished WAV files (".*.tovrik-partial-*").
std::vector<std::string> partialFilesIn(const std::string& folder);
unsigned permissionBits(const std::string& path);

// A recorder file: 512-byte header whose byte 0 is widthByte, then data.
Bytes recorder(uint8_t widthByte, const Bytes& data);
Bytes randomBytes(size_t count, uint32_t seed);
// Frame data with a 512-byte FF/REV block of non-zero bytes after every
// 12288 bytes (and after the last 12288 only if blockAtEnd).
Bytes withBlocks(const Bytes& frames, bool blockAtEnd);

struct RunResult {
    int status = -1;  // exit status, or -1 if the process did not exit normally
    int signal = 0;   // the signal that ended it, if one did
    std::string out;
    std::string err;
};

struct RunOptions {
    long long fileSizeLimit = -1;     // RLIMIT_FSIZE for the child; writes past it fail with EFBIG,
    bool fileSizeSignal = false;      // or, with this, raise SIGXFSZ as they do by default
    long long closeOutputAfter = -1;  // microseconds: standard output's reader goes away then,
                                      // as `Tovrik IN OUT | head -c 10` ends
    std::vector<std::string> environment;  // extra NAME=value entries
    int signal = 0;                         // sent to the child this long after it starts:
    long long signalAfterMicroseconds = 0;  // a user's Ctrl-C, a kill
};

// The binary the tests run: the one built beside them, or the one named by
// TOVRIK_TEST_BINARY (the Windows build, run under wine).
std::string binaryUnderTest();
bool runsUnderWine();
// The path as the binary under test takes it: under wine the Windows way,
// drive letter and backslashes.
std::string nativePath(std::string path);

// Runs the built Tovrik with these arguments (program name not included).
RunResult runBinary(const std::vector<std::string>& args, const RunOptions& options = {});

// The console text every run starts with.
std::string banner();

// Samples decoded the plain way, frame by frame from a fresh state; a short
// last frame borrows the tail of the frame before, as the recorder's reads do.
std::vector<int16_t> referenceSamples(int width, const Bytes& frameData);

// The 44-byte header the converter writes for this many samples.
Bytes wavHeaderFor(size_t sampleCount);
Bytes wavFile(const std::vector<int16_t>& samples);

}  // namespace tovrik::test
