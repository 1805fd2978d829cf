// A WAV file's size fields are 32 bits. These runs convert sparse inputs of
// about 1 GiB into outputs of 4 GiB, right at that limit and one frame past
// it, so they are kept out of the sanitizer build.
#include <gtest/gtest.h>

#include <sys/statvfs.h>
#include <unistd.h>

#include "tests/support.h"
#include "wav/wav_writer.h"

namespace tovrik::test {
namespace {

// RAM-backed when there is room: 4 GiB are written per run.
std::string roomyFolder() {
    struct statvfs fs {};
    if (statvfs("/dev/shm", &fs) == 0 && fs.f_bavail * fs.f_frsize > (9ull << 30)) return "/dev/shm";
    return "";
}

// Zero frames from a file with a hole: decodes to silence, stores nothing.
void makeSparseRecording(const std::string& path, uint64_t frames) {
    writeFile(path, {4});
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(512 + frames * 4)), 0);
}

uint32_t le32At(const std::string& path, long offset) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    uint8_t b[4] = {};
    std::fseek(f, offset, SEEK_SET);
    EXPECT_EQ(std::fread(b, 1, 4, f), 4u);
    std::fclose(f);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t{b[3]} << 24);
}

TEST(Large, LongestRecordingThatFitsAWavFile) {
    std::string folder = roomyFolder();
    if (!folder.empty()) setenv("TMPDIR", folder.c_str(), 1);
    TempDir dir;
    makeSparseRecording(dir.path("in.rk"), kMaxWavFrames);
    RunResult fits = runBinary({dir.path("in.rk"), dir.path("out.wav")});
    EXPECT_EQ(fits.status, 0) << fits.err;
    EXPECT_EQ(le32At(dir.path("out.wav"), 40), 4294967248u);
    EXPECT_EQ(le32At(dir.path("out.wav"), 4), 4294967284u);
    unlink(dir.path("out.wav").c_str());

    // Never a wrapped size, nor a WAV cut short: the output path holds
    // what it held before, nothing or the previous file.
    makeSparseRecording(dir.path("in.rk"), kMaxWavFrames + 1);
    const Bytes old = {'o', 'l', 'd'};
    for (bool previous : {false, true}) {
        SCOPED_TRACE(previous ? "over a previous output" : "no previous output");
        if (previous) writeFile(dir.path("out.wav"), old);
        RunResult tooLong = runBinary({dir.path("in.rk"), dir.path("out.wav")});
        EXPECT_EQ(tooLong.status, 1);
        EXPECT_EQ(tooLong.err, "Tovrik: the recording is too long for one WAV file (4 GiB); conversion stopped\n");
        EXPECT_EQ(tooLong.out.find("Transform End"), std::string::npos);
        const std::vector<std::string> expectedNames =
            previous ? std::vector<std::string>{"in.rk", "out.wav"} : std::vector<std::string>{"in.rk"};
        EXPECT_EQ(namesIn(dir.path("")), expectedNames);
        if (previous) {
            EXPECT_TRUE(readFile(dir.path("out.wav")) == old);
        }
    }
}

}  // namespace
}  // namespace tovrik::test
