/*
 * Supplies the tests' shared fixtures: a scratch directory per test, whole-file reads and writes,
 * directory listings, synthetic recorder inputs, and the expected banner and WAV bytes. runBinary
 * forks the converter, optionally under a wrapper program. It applies the limits, environment and
 * timed signal from RunOptions, collects standard output and error through drainPipes until both
 * pipes close, and then reaps the child. referenceSamples, wavHeaderFor and wavFile together build
 * the exact file a correct conversion should write, so tests compare outputs byte for byte.
 */
#include "tests/support.h"

#include <dirent.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "convert/ffrev.h"
#include "wav/wav_writer.h"

namespace tovrik::test {

// A set, non-empty TMPDIR is used, otherwise /tmp; mkdtemp rewrites the XXXXXX in place, so it
// needs a writable, zero-terminated buffer, and a test cannot go on without the directory.
TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tovrik-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) std::abort();
    dir_ = buffer.data();
}

// Removal goes through the shell with the path in single quotes; a failure is only reported,
// because a destructor should not throw.
TempDir::~TempDir() {
    std::string command = "rm -rf '" + dir_ + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir_.c_str());
}

// An existing file is truncated first; a failed open or write aborts the test run.
void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

// A file that cannot be opened reads as an empty byte vector.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// lstat does not follow links, so a link counts as existing even when its target is gone.
bool fileExists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// The list is sorted without . and .., so tests can compare it with a fixed list whatever order
// readdir gives; a missing folder gives an empty list.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// A partial file is a hidden name holding .tovrik-partial-; readdir never returns an empty name,
// so name[0] is always readable.
std::vector<std::string> partialFilesIn(const std::string& folder) {
    std::vector<std::string> partial;
    for (const auto& name : namesIn(folder)) {
        if (name[0] == '.' && name.find(".tovrik-partial-") != std::string::npos) partial.push_back(name);
    }
    return partial;
}

// stat follows links; the mask keeps the permission bits together with setuid, setgid and sticky,
// and 0 means stat failed.
unsigned permissionBits(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
}

// The 512-byte header is all zero except its first byte; for example recorder(4, {}) is 512 bytes
// starting with 4.
Bytes recorder(uint8_t widthByte, const Bytes& data) {
    Bytes file(512 + data.size(), 0);
    file[0] = widthByte;
    std::copy(data.begin(), data.end(), file.begin() + 512);
    return file;
}

// A fixed seed gives the same bytes on every run; each byte is the low 8 bits of one 32-bit draw.
Bytes randomBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

// After each full kFfRevInterval stretch of frames comes a random block, seeded by the stretch's
// offset and with bits 0x11 set in every byte so none is zero; a block after the last full stretch
// appears only with blockAtEnd.
Bytes withBlocks(const Bytes& frames, bool blockAtEnd) {
    Bytes out;
    for (size_t at = 0; at < frames.size(); at += kFfRevInterval) {
        size_t n = std::min<size_t>(kFfRevInterval, frames.size() - at);
        out.insert(out.end(), frames.begin() + at, frames.begin() + at + n);
        if (n == kFfRevInterval && (blockAtEnd || at + n < frames.size())) {
            Bytes block = randomBytes(kFfRevBlockSize, static_cast<uint32_t>(at));
            for (auto& b : block) b |= 0x11;
            out.insert(out.end(), block.begin(), block.end());
        }
    }
    return out;
}

namespace {

using Clock = std::chrono::steady_clock;

// Reads both pipes to their ends together, so neither can fill and block the
// child. With closeOutAt, standard output's end is closed then, unread.
void drainPipes(int outFd, int errFd, RunResult& result, std::optional<Clock::time_point> closeOutAt) {
    // A closed slot gets fd -1, and open counts the live pipes; the loop ends when both have
    // reached end of file or been closed.
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* texts[2] = {&result.out, &result.err};
    int open = 2;
    auto closePipe = [&](int i) {
        close(fds[i].fd);
        fds[i].fd = -1;  // poll passes over it from now on
        --open;
    };
    while (open > 0) {
        timespec wait{}, *timeout = nullptr;
        // Only while standard output is open and a close time is set does poll get a timeout, the
        // time left until then; otherwise it waits without limit.
        if (closeOutAt && fds[0].fd >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*closeOutAt - Clock::now()).count();
            if (left <= 0) {
                closePipe(0);
                continue;
            }
            wait = {static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
            timeout = &wait;
        }
        if (ppoll(fds, 2, timeout, nullptr) < 0) break;
        for (int i = 0; i < 2; ++i) {
            // A pipe is read when poll flags it, whether with data or a hang-up; a read of 0 (end
            // of file) or an error closes that pipe.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char chunk[4096];
            ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
            if (got > 0) {
                texts[i]->append(chunk, static_cast<size_t>(got));
            } else {
                closePipe(i);
            }
        }
    }
}

}  // namespace

// TOVRIK_TEST_BINARY, when set and non-empty, takes the place of the binary path fixed at build
// time.
std::string binaryUnderTest() {
    const char* other = std::getenv("TOVRIK_TEST_BINARY");
    return other && *other ? other : TOVRIK_BINARY;
}

bool runsUnderWine() {
    const char* wrapper = std::getenv("TOVRIK_TEST_WRAPPER");
    return wrapper && std::strstr(wrapper, "wine");
}

// Under wine, /tmp/x becomes Z:\tmp\x; otherwise the path is unchanged.
std::string nativePath(std::string path) {
    if (!runsUnderWine()) return path;
    for (char& c : path) c = c == '/' ? '\\' : c;
    return "Z:" + path;
}

namespace {

// Runs in the forked child only: it points standard output and error at the pipes, applies the
// options and replaces itself with the binary.
[[noreturn]] void execChild(const std::vector<std::string>& args, const RunOptions& options,
                            int outFd, int errFd) {
    dup2(outFd, 1);
    dup2(errFd, 2);
    std::signal(SIGPIPE, SIG_DFL);  // as a shell starts a program
    rlimit noCore{0, 0};            // Ctrl-\ and SIGXFSZ would leave a core file
    setrlimit(RLIMIT_CORE, &noCore);
    // A negative fileSizeLimit leaves the file-size limit and SIGXFSZ as inherited.
    if (options.fileSizeLimit >= 0) {
        // Ignored, a write past the limit fails with EFBIG; by default it ends the process.
        std::signal(SIGXFSZ, options.fileSizeSignal ? SIG_DFL : SIG_IGN);
        rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // putenv keeps the pointer, not a copy; the strings live in options, which stays in place
    // until exec.
    for (const auto& entry : options.environment) putenv(const_cast<char*>(entry.c_str()));
    // TOVRIK_TEST_WRAPPER runs the binary under another program, such as
    // valgrind or wine, given as words separated by blanks.
    std::vector<std::string> words;
    std::istringstream wrapper(std::getenv("TOVRIK_TEST_WRAPPER") ? std::getenv("TOVRIK_TEST_WRAPPER") : "");
    for (std::string word; wrapper >> word;) words.push_back(word);
    words.push_back(binaryUnderTest());
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // execvp searches PATH, so a wrapper such as valgrind can be given by name; if exec fails,
    // _exit(127) leaves without running the parent's exit handlers or flushing its copied buffers.
    execvp(argv[0], argv.data());
    _exit(127);
}

}  // namespace

// Standard output and error come back through pipes, not files, so a
// file-size limit set for the child does not cut them short.
RunResult runBinary(const std::vector<std::string>& args, const RunOptions& options) {
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) std::abort();
    // Flushing before fork keeps buffered test output from being written a second time by the
    // child.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        execChild(args, options, outPipe[1], errPipe[1]);
    }
    // The parent must close its write ends, or drainPipes would never see end of file after the
    // child exits.
    close(outPipe[1]);
    close(errPipe[1]);
    // The signal is sent before the child is reaped, so its pid cannot have
    // passed to another process.
    std::thread sender;
    if (options.signal != 0) {
        // The thread holds options by reference, which stays valid because it is joined before
        // runBinary returns.
        sender = std::thread([pid, &options] {
            std::this_thread::sleep_for(std::chrono::microseconds(options.signalAfterMicroseconds));
            kill(pid, options.signal);
        });
    }
    RunResult result;
    std::optional<Clock::time_point> closeOutAt;
    if (options.closeOutputAfter >= 0) closeOutAt = Clock::now() + std::chrono::microseconds(options.closeOutputAfter);
    drainPipes(outPipe[0], errPipe[0], result, closeOutAt);
    if (sender.joinable()) sender.join();
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // A child killed by a signal gives status -1 and its signal number; a normal exit gives signal
    // 0, and a failed exec gives status 127.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    return result;
}

// The banner's version text comes from the same definition as Tovrik's
// (TOVRIK_BANNER_VERSION in CMakeLists.txt); its row is padded here on its
// own, so the box's 33-character width is checked, not copied.
std::string banner() {
    // The row inside the box is 31 characters between its two asterisks; resize pads with blanks,
    // and cuts a longer version text to that width.
    std::string versionRow = "       Version " TOVRIK_VERSION;
    versionRow.resize(31, ' ');
    return "\n"
           "\t\t*********************************\t\n"
           "\t\t*    Roduziz Ov Odi Ravav       *\t\n"
           "\t\t*" + versionRow + "*\t\n"
           "\t\t*  tovrik.example.org           *\t\n"
           "\t\t*********************************\t\n"
           "Belmora Recoder Data To Wav Transform Tools\n"
           "Version " TOVRIK_VERSION "\n"
           "Copyright (c) 2026 the Tovrik developers. Free to use and share.\n"
           "              2002-10-30  Add Support FF/REV data(.VRX)  \n"
           "Input Format : Tovrik input.rk/vrx output.wav\n"
           "\n";
}

// Each frame of width bytes decodes, with state carried over, into kSamplesPerFrame samples; a
// short last frame still gives a full frame, and frame keeps the previous frame's bytes past n
// (zeros for the first).
std::vector<int16_t> referenceSamples(int width, const Bytes& frameData) {
    std::vector<int16_t> samples;
    AdpcmState state;
    uint8_t frame[kMaxCodeWidth] = {};
    for (size_t at = 0; at < frameData.size(); at += static_cast<size_t>(width)) {
        size_t n = std::min(frameData.size() - at, static_cast<size_t>(width));
        std::memcpy(frame, frameData.data() + at, n);
        int16_t decoded[kSamplesPerFrame];
        decodeFrameReference(width, frame, decoded, state);
        samples.insert(samples.end(), decoded, decoded + kSamplesPerFrame);
    }
    return samples;
}

namespace {
// Writes value little-endian, low byte first, over four bytes already present in the header.
void putLe32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
}  // namespace

// The data size is two bytes per sample, and the RIFF size adds the 36 header bytes after the RIFF
// size field; for example 100 samples give 200 and 236.
Bytes wavHeaderFor(size_t sampleCount) {
    Bytes header(kWavHeaderTemplate, kWavHeaderTemplate + kWavHeaderSize);
    uint32_t dataSize = static_cast<uint32_t>(sampleCount * 2);
    putLe32(header, kDataSizeOffset, dataSize);
    putLe32(header, kRiffSizeOffset, dataSize + 36);
    return header;
}

// Each sample is appended low byte first, its bits cast to unsigned so a negative sample keeps its
// two's-complement bytes.
Bytes wavFile(const std::vector<int16_t>& samples) {
    Bytes file = wavHeaderFor(samples.size());
    for (int16_t s : samples) {
        file.push_back(static_cast<uint8_t>(s & 0xFF));
        file.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF));
    }
    return file;
}

}  // namespace tovrik::test
