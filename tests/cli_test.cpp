// The built binary, run as a user would run it, on small files made here.
#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include "adpcm/kernels.h"
#include "tests/support.h"

namespace tovrik::test {
namespace {

const std::string kUsage = "Message: input format wrong=====>Tovrik  inputfile.rk outputfile.wav\n";
const std::string kWait = "Wait pls....\n";
const std::string kDone = "\r Transform End ,thanks.\n";
const Bytes kPrecious = {'k', 'e', 'e', 'p', ' ', 'm', 'e', 0, 1, 2};

TEST(Cli, WrongArgumentCountShowsUsage) {
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"a.rk"}, {"a.rk", "b.wav", "c"}}) {
        RunResult r = runBinary(args);
        EXPECT_EQ(r.status, 1) << args.size() << " arguments";
        EXPECT_EQ(r.out, banner() + kUsage);
        EXPECT_EQ(r.err, "");
    }
}

// A refused input must leave the output path alone: no file appears where
// there was none, and a file already there (perhaps a recording, given as
// the output by swapped arguments) keeps every byte.
void expectRefusedWithoutTouchingOutput(const TempDir& dir, const std::string& input,
                                        const std::string& expectedOut) {
    RunResult r = runBinary({input, dir.path("new.wav")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, expectedOut);
    EXPECT_FALSE(fileExists(dir.path("new.wav")));

    writeFile(dir.path("kept.rk"), kPrecious);
    r = runBinary({input, dir.path("kept.rk")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, expectedOut);
    EXPECT_EQ(readFile(dir.path("kept.rk")), kPrecious);
}

TEST(Cli, MissingInputLeavesOutputAlone) {
    TempDir dir;
    expectRefusedWithoutTouchingOutput(dir, dir.path("missing.rk"), banner() + "the input file not existing");
}

TEST(Cli, UnknownWidthIsRefusedBeforeTheOutputIsTouched) {
    struct Case {
        const char* what;
        Bytes input;
    };
    const Case cases[] = {
        {"empty file", {}},
        {"width 2", recorder(2, Bytes(16, 0x11))},
        {"width 6", recorder(6, Bytes(16, 0x11))},
        {"width 0x84 is negative", recorder(0x84, Bytes(16, 0x11))},
        {"width 0xFF is -1", recorder(0xFF, {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir.path("in.rk"), c.input);
        expectRefusedWithoutTouchingOutput(dir, dir.path("in.rk"), banner() + kWait + "Unknow data format");
    }
}

TEST(Cli, FourBitExampleComesOutByteForByte) {
    TempDir dir;
    writeFile(dir.path("in.rk"), recorder(4, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}));
    RunResult r = runBinary({dir.path("in.rk"), dir.path("out.wav")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner() + kWait + "\r Transform  99 % End \r Transform  100 % End " + kDone);
    EXPECT_EQ(r.err, "");
    const Bytes expected = {
        'R', 'I', 'F', 'F', 68, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
        16, 0, 0, 0, 1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0,
        2, 0, 16, 0, 'd', 'a', 't', 'a', 32, 0, 0, 0,
        // 1, 4, 8, 15, 27, 47, 88, 82, 66, 41, 10, -28, -84, -181, -380, -352
        1, 0, 4, 0, 8, 0, 15, 0, 27, 0, 47, 0, 88, 0, 82, 0,
        66, 0, 41, 0, 10, 0, 0xE4, 0xFF, 0xAC, 0xFF, 0x4B, 0xFF, 0x84, 0xFE, 0xA0, 0xFE};
    EXPECT_EQ(readFile(dir.path("out.wav")), expected);
}

// Converted files must equal the plain decoder's reading of the same data,
// whatever the width, the length, the buffer boundaries or a short tail.
TEST(Cli, ConvertsEveryWidthAndLength) {
    struct Case {
        int width;
        size_t dataBytes;
    };
    const Case cases[] = {
        {4, 0},            // header only: an empty WAV
        {4, 2},            // a lone partial frame 77 88 reads as 77 88 00 00
        {3, 3 * 4096},     // exactly one full PCM buffer, written when finishing
        {4, 4 * 4096},
        {4, 4 * 4097},     // one buffer written in the loop, one frame at the end
        {5, 5 * 4097 + 3}, // a short last frame borrows the previous frame's tail
        {3, 3 * 9000 + 1},
        {4, 4 * 1000 + 2},  // the frame before the short one comes in a run of quiet frames
        {5, 5 * 12289},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "width " << c.width << ", " << c.dataBytes << " bytes");
        TempDir dir;
        Bytes data = c.dataBytes == 2 ? Bytes{0x77, 0x88} : randomBytes(c.dataBytes, 7 + c.width);
        writeFile(dir.path("in.rk"), recorder(static_cast<uint8_t>(c.width), data));
        RunResult r = runBinary({dir.path("in.rk"), dir.path("out.wav")});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind(banner() + kWait, 0), 0u);
        EXPECT_EQ(r.out.substr(r.out.size() - kDone.size()), kDone);
        Bytes out = readFile(dir.path("out.wav"));
        Bytes expected = wavFile(referenceSamples(c.width, data));
        ASSERT_EQ(out.size(), expected.size());
        EXPECT_TRUE(out == expected);
    }
}

// TOVRIK_KERNEL: every kernel this machine runs gives the WAV the plain
// decoder gives; any other name (unknown, in another case, or a kernel
// this build or processor lacks) is refused before anything is opened,
// naming the kernels that would run, and the output path keeps what it
// held. The kernels this test's own process can run are the binary's,
// unless a wrapper runs the binary on a processor of its own (valgrind's
// has no AVX-512): then the binary's list is what that processor runs.
TEST(Cli, KernelChosenByTheEnvironment) {
    TempDir dir;
    Bytes data = randomBytes(4 * 10007, 23);  // long enough for every kernel's segments, with a tail
    writeFile(dir.path("in.rk"), recorder(4, data));
    Bytes expected = wavFile(referenceSamples(4, data));
    std::string ownRunnable;
    for (const Kernel& kernel : builtKernels()) {
        if (kernel.runsHere()) ownRunnable += std::string(" ") + kernel.name;
    }
    RunOptions probeOptions;
    probeOptions.environment = {"TOVRIK_KERNEL=nosuch"};
    RunResult probe = runBinary({dir.path("in.rk"), dir.path("probe.wav")}, probeOptions);
    const std::string lead = "Tovrik: TOVRIK_KERNEL=nosuch is no kernel this machine can run; it runs:";
    ASSERT_EQ(probe.err.compare(0, lead.size(), lead), 0) << probe.err;
    ASSERT_EQ(probe.err.back(), '\n');
    std::string runnable = probe.err.substr(lead.size(), probe.err.size() - lead.size() - 1);
    if (std::getenv("TOVRIK_TEST_WRAPPER") == nullptr) {
        EXPECT_EQ(runnable, ownRunnable);
    }
    EXPECT_EQ(runnable.rfind(" portable", 0), 0u) << runnable;

    std::vector<std::string> refused = {"nosuch", "AVX2", "portable "};
    for (const Kernel& kernel : builtKernels()) {
        std::string name = kernel.name;
        bool listed = (runnable + " ").find(" " + name + " ") != std::string::npos;
        if (!listed) {
            refused.push_back(name);
            continue;
        }
        SCOPED_TRACE(name);
        EXPECT_TRUE(kernel.runsHere());
        RunOptions options;
        options.environment = {"TOVRIK_KERNEL=" + name};
        RunResult r = runBinary({dir.path("in.rk"), dir.path("out.wav")}, options);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(readFile(dir.path("out.wav")) == expected);
    }
    writeFile(dir.path("kept.wav"), kPrecious);
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        RunOptions options;
        options.environment = {"TOVRIK_KERNEL=" + name};
        for (const char* output : {"new.wav", "kept.wav"}) {
            RunResult r = runBinary({dir.path("in.rk"), dir.path(output)}, options);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, banner());
            EXPECT_EQ(r.err, "Tovrik: TOVRIK_KERNEL=" + name + " is no kernel this machine can run; it runs:" +
                                 runnable + "\n");
        }
        EXPECT_FALSE(fileExists(dir.path("new.wav")));
        EXPECT_EQ(readFile(dir.path("kept.wav")), kPrecious);
        EXPECT_TRUE(partialFilesIn(dir.path("")).empty());
    }
}

// Under wine the paths are given the Windows way, drive letter and
// backslashes; everywhere with a blank in a folder's name.
TEST(Cli, PathsWithBlanksAndBackslashes) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.path("my recordings").c_str(), 0700), 0);
    Bytes data = randomBytes(4 * 100, 12);
    writeFile(dir.path("my recordings/talk one.rk"), recorder(4, data));
    RunResult r = runBinary({nativePath(dir.path("my recordings/talk one.rk")),
                             nativePath(dir.path("my recordings/talk one.wav"))});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(readFile(dir.path("my recordings/talk one.wav")) == wavFile(referenceSamples(4, data)));
}

// Recorders were sold worldwide and their owners name files and folders in
// their own scripts. Each name is given as input, in a folder so named, and
// the WAV goes beside it; the FF/REV rule reads the name's last characters.
TEST(Cli, NamesInAnyScript) {
    const struct {
        const char* folder;
        const char* name;
        bool blocks;
    } cases[] = {
        {"\u5F55\u97F3", "\u4F1A\u8BAE\u8BB0\u5F55.rk", false},                     // Chinese
        {"\u0417\u0430\u043F\u0438\u0441\u0438", "\u0417\u0430\u043F\u0438\u0441\u044C 01.vrx", true},  // Russian
        {"\u0417\u0430\u043F\u0438\u0441\u0438", "\u0417\u0430\u043F\u0438\u0441\u044C.rk", false},
        {"\u0417\u0430\u043F\u0438\u0441\u0438", "\u0417\u0430\u043F\u0438\u0441\u044C.vrx", true},
        {"\uB179\uC74C", "\uB179\uC74C \U0001F399.vrx", true},                         // Korean, emoji
        {"\u0395\u03B3\u03B3\u03C1\u03B1\u03C6\u03AD\u03C2", "\u03A3\u03C5\u03BD\u03AD\u03BD\u03C4\u03B5\u03C5\u03BE\u03B7.RK", false},  // Greek
        {"\u9332\u97F3 & \u30E1\u30E2", "\u4F1A\u8B70.vrx", true},                   // Japanese, &
        {"\u062A\u0633\u062C\u064A\u0644\u0627\u062A", "\u0645\u0642\u0627\u0628\u0644\u0629.rk", false},  // Arabic
        {"\u0939\u093F\u0902\u0926\u0940", "\u092C\u0948\u0920\u0915", true},      // Hindi, no extension
        {"\U0001F3A4", "\u05D4\u05E7\u05DC\u05D8\u05D4.rk", false},                  // Hebrew in an emoji folder
    };
    Bytes frames = randomBytes((3072 + 10) * 4, 21);  // one FF/REV block's worth and more
    Bytes expected = wavFile(referenceSamples(4, frames));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + "/" + c.name);
        TempDir dir;
        mkdir(dir.path(c.folder).c_str(), 0700);
        std::string input = dir.path(c.folder) + "/" + c.name;
        std::string output = dir.path(c.folder) + "/" + c.name + ".wav";
        writeFile(input, recorder(4, c.blocks ? withBlocks(frames, false) : frames));
        RunResult r = runBinary({nativePath(input), nativePath(output)});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_TRUE(readFile(output) == expected);
    }
}

// The same message as for any other path, with the name readable in it.
TEST(Cli, ReportsNamesInAnyScriptReadably) {
    TempDir dir;
    writeFile(dir.path("in.rk"), recorder(4, randomBytes(40, 2)));
    std::string output = dir.path("\u0417\u0430\u043F\u0438\u0441\u0438/\u4F1A\u8BAE.wav");  // no such folder
    RunResult r = runBinary({nativePath(dir.path("in.rk")), nativePath(output)});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("output file " + nativePath(output) + ": ", 0), 0u) << r.err;
}

TEST(Cli, RefusesToWriteOverItsInput) {
    TempDir dir;
    Bytes input = recorder(4, randomBytes(400, 1));
    writeFile(dir.path("in.rk"), input);
    ASSERT_EQ(symlink(dir.path("in.rk").c_str(), dir.path("link.wav").c_str()), 0);
    ASSERT_EQ(link(dir.path("in.rk").c_str(), dir.path("hard.wav").c_str()), 0);
    char home[4096];
    ASSERT_NE(getcwd(home, sizeof home), nullptr);
    ASSERT_EQ(chdir(dir.path("").c_str()), 0);  // for the relative path
    for (const std::string output : {"in.rk", "link.wav", "hard.wav", "./in.rk"}) {
        SCOPED_TRACE(output);
        RunResult r = runBinary({dir.path("in.rk"), output == "./in.rk" ? output : dir.path(output)});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Tovrik: the output path names the input file; nothing was written\n");
        EXPECT_EQ(readFile(dir.path("in.rk")), input);
    }
    ASSERT_EQ(chdir(home), 0);
}

TEST(Cli, UnusableFilesAreReportedWithTheSystemsReason) {
    TempDir dir;
    writeFile(dir.path("in.rk"), recorder(4, randomBytes(40, 2)));
    mkdir(dir.path("folder.rk").c_str(), 0700);
    struct Case {
        std::string input, output, err;
    };
    const Case cases[] = {
        {dir.path("in.rk"), dir.path("no/such/dir.wav"),
         "output file " + dir.path("no/such/dir.wav") + ": No such file or directory\n"},
        {dir.path("folder.rk"), dir.path("out.wav"), "input file: Is a directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        RunResult r = runBinary({c.input, c.output});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(fileExists(dir.path("out.wav")));
    }
}

// Real write failures on devices; the file-size limits at each stage are
// among the failures of Faults.AFailureAtAnyStageLeavesTheFolderAsItWas.
TEST(Cli, EveryWriteFailureIsReported) {
    TempDir dir;
    writeFile(dir.path("big.rk"), recorder(4, randomBytes((3 * 4096 + 500) * 4, 3)));
    writeFile(dir.path("tiny.rk"), recorder(4, randomBytes(4, 3)));
    const struct {
        const char* input;
        const char* output;
        const char* err;
    } cases[] = {
        {"big.rk", "/dev/full", "Write Error!!: No space left on device\n"},
        // The child's standard output is a pipe: the samples go through, but
        // the sizes cannot be filled in, and the run must not call that success.
        {"tiny.rk", "/dev/stdout", "Write Error!!: Illegal seek\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        RunResult r = runBinary({dir.path(c.input), c.output});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out.find(kDone), std::string::npos);
    }
}

}  // namespace
}  // namespace tovrik::test
