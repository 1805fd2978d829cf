// A recording at the output path is never replaced: the run refuses it,
// names it, and leaves it byte for byte; any other file there is replaced
// as before.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "app/recording_guard.h"
#include "tests/support.h"

namespace tovrik::test {
namespace {

const std::string kWait = "Wait pls....\n";

// Builds the exact standard-error line for a refused output: the output path as given, the
// suggested new name, then a newline.
std::string refusal(const std::string& output, const std::string& suggestion) {
    return "Tovrik: " + output + " is a recording; it was not replaced (the output must be a new name, such as " +
           suggestion + ")\n";
}

// For every input width and every form of recording at the output, the run must exit 1 after
// printing only the banner and the wait line, name the output on standard error and suggest the
// input's name with .wav.
TEST(RecordingGuard, ARecordingAtTheOutputIsLeftAsItWas) {
    struct Case {
        const char* what;
        std::string name;
        Bytes contents;
    };
    for (uint8_t width : {3, 4, 5}) {
        // Name, extension, letter case and length vary, down to a header-only file and a single
        // byte; what these cases share is a first byte of 3, 4 or 5, while the files with other
        // first bytes in AnyOtherFileIsReplaced are replaced.
        const Case cases[] = {
            {"3-bit .rk", "b.rk", recorder(3, randomBytes(600, 1))},
            {"4-bit .vrx", "b.vrx", recorder(4, randomBytes(12288 + 512 + 40, 2))},
            {"5-bit, no extension", "b", recorder(5, randomBytes(50, 3))},
            {"4-bit named .wav", "b.wav", recorder(4, randomBytes(8, 4))},
            {"header only, upper case", "B.RK", recorder(5, {})},
            {"a lone width byte", "lone.dat", Bytes{3}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(width) + "-bit input, output " + c.what);
            TempDir dir;
            // The input's seed is its width, so each width converts different frames.
            writeFile(dir.path("in.rk"), recorder(width, randomBytes(400, width)));
            writeFile(dir.path(c.name), c.contents);
            RunResult r = runBinary({dir.path("in.rk"), dir.path(c.name)});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, banner() + kWait);
            // The suggestion comes from the input name in.rk, not from the refused output's name.
            EXPECT_EQ(r.err, refusal(dir.path(c.name), dir.path("in.wav")));
            EXPECT_EQ(readFile(dir.path(c.name)), c.contents);
            // Both lists are sorted, so equality means nothing was created beside the two written
            // files: no converted file and no partial file.
            std::vector<std::string> names = {c.name, "in.rk"};
            std::sort(names.begin(), names.end());
            EXPECT_EQ(namesIn(dir.path("")), names);
        }
    }
}

// The link is refused and stays a link; the recording it leads to is kept.
TEST(RecordingGuard, ALinkToARecordingIsRefused) {
    TempDir dir;
    Bytes kept = recorder(4, randomBytes(64, 7));
    writeFile(dir.path("in.vrx"), recorder(3, randomBytes(300, 8)));
    writeFile(dir.path("kept.rk"), kept);
    // link.wav points to the recording and twice.wav to link.wav, so the refusal must follow a
    // chain of two links to reach the recording.
    ASSERT_EQ(symlink("kept.rk", dir.path("link.wav").c_str()), 0);
    ASSERT_EQ(symlink("link.wav", dir.path("twice.wav").c_str()), 0);
    for (const char* link : {"link.wav", "twice.wav"}) {
        SCOPED_TRACE(link);
        RunResult r = runBinary({dir.path("in.vrx"), dir.path(link)});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, refusal(dir.path(link), dir.path("in.wav")));
        EXPECT_EQ(readFile(dir.path("kept.rk")), kept);
        char target[64] = {};
        // readlink succeeds only on a symbolic link, so a positive length shows the link was not
        // swapped for a regular file; reading one byte fewer than the buffer keeps its last zero.
        EXPECT_GT(readlink(dir.path(link).c_str(), target, sizeof target - 1), 0);
        EXPECT_EQ(namesIn(dir.path("")), (std::vector<std::string>{"in.vrx", "kept.rk", "link.wav", "twice.wav"}));
    }
}

TEST(RecordingGuard, AnyOtherFileIsReplaced) {
    struct Case {
        const char* what;
        Bytes contents;
    };
    const Bytes older = wavFile(referenceSamples(4, randomBytes(40, 9)));
    const Case cases[] = {
        {"an older WAV", older},
        {"an empty file", {}},
        {"a text file", {'n', 'o', 't', 'e', 's', '\n'}},
        {"first byte 6", recorder(6, Bytes(16, 0x11))},
        {"first byte 0x84, a negative width", recorder(0x84, Bytes(16, 0x11))},
    };
    for (uint8_t width : {3, 4, 5}) {
        // width * 30 bytes is 30 whole frames at each width.
        Bytes frames = randomBytes(size_t{width} * 30, width);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(width) + "-bit input, output " + c.what);
            TempDir dir;
            writeFile(dir.path("in.rk"), recorder(width, frames));
            writeFile(dir.path("out.wav"), c.contents);
            RunResult r = runBinary({dir.path("in.rk"), dir.path("out.wav")});
            // Streaming r.err puts the converter's error text into the failure message.
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            // Matching the whole expected WAV shows the old contents were fully replaced, not kept
            // or appended to, whatever their length.
            EXPECT_EQ(readFile(dir.path("out.wav")), wavFile(referenceSamples(width, frames)));
        }
    }
}

// The suggested name is the input's, with ".wav" in place of its extension.
TEST(RecordingGuard, TheRefusalSuggestsTheInputsNameWithWav) {
    struct Case {
        const char* input;
        const char* suggestion;
    };
    const Case cases[] = {
        {"talk.rk", "talk.wav"},         {"/recs/TALK.VRX", "/recs/TALK.wav"}, {"talk", "talk.wav"},
        {"a.b/talk", "a.b/talk.wav"},    {"notes.v1.vrx", "notes.v1.wav"},     {".rk", ".rk.wav"},
        {"dir/.hidden", "dir/.hidden.wav"},
    };
    // recordingRefusal is called directly, with no run and no files; the cases show that only the
    // last extension of the last path component is replaced, that neither a dot in a directory nor
    // a leading dot counts as an extension, and that the name keeps its case while .wav is lower
    // case.
    for (const auto& c : cases) {
        EXPECT_EQ(recordingRefusal(c.input, "b.rk"), refusal("b.rk", c.suggestion)) << c.input;
    }
}

}  // namespace
}  // namespace tovrik::test
