// What the output path holds after a run: the finished WAV file replaces it
// in one step, and nothing else ever appears there. Links, permission bits,
// hard links and special files each keep their meaning; interrupts and
// racing runs leave the old file or a complete new one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include "app/output_file.h"
#include "tests/support.h"

namespace tovrik::test {
namespace {

const Bytes kOld = {'o', 'l', 'd', ' ', 'w', 'a', 'v', 0, 1, 2, 3};

TEST(Output, PartialFileNameSitsBesideTheOutput) {
    const std::string longName(251, 'n');
    std::string accents;
    for (int i = 0; i < 125; ++i) accents += "\xC3\xA9";  // é: two bytes, never split
    struct Case {
        std::string target, partial;
    };
    const Case cases[] = {
        {"out.wav", ".out.wav.tovrik-partial-Ab3xYz"},
        {"dir/sub/talk.wav", "dir/sub/.talk.wav.tovrik-partial-Ab3xYz"},
        {"/talk.wav", "/.talk.wav.tovrik-partial-Ab3xYz"},
        {"d/" + longName + ".wav", "d/." + longName.substr(0, 232) + ".tovrik-partial-Ab3xYz"},
        {accents + ".wav", "." + accents.substr(0, 232) + ".tovrik-partial-Ab3xYz"},
        {"x" + accents, ".x" + accents.substr(0, 230) + ".tovrik-partial-Ab3xYz"},
    };
    for (const auto& c : cases) {
        char partial[kMaxPathBytes];
        ASSERT_TRUE(partialPathFor(c.target.c_str(), "Ab3xYz", partial, sizeof partial));
        EXPECT_EQ(partial, c.partial);
    }
    char tooSmall[16];
    EXPECT_FALSE(partialPathFor("out.wav", "Ab3xYz", tooSmall, sizeof tooSmall));
}

class OutputRun : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(input_, recorder(4, data_));
        expected_ = wavFile(referenceSamples(4, data_));
    }
    RunResult convert(const std::string& output) { return runBinary({input_, output}); }

    TempDir dir_;
    Bytes data_ = randomBytes(4 * 5000, 31);
    std::string input_ = dir_.path("in.rk");
    Bytes expected_;
};

// The permission bits carry over; set-user-ID, set-group-ID and sticky do
// not: a WAV file that runs as its owner, or whose removal is restricted,
// is never what anyone asked for.
TEST_F(OutputRun, ReplacesAnExistingFileKeepingItsPermissionBits) {
    std::string output = dir_.path("out.wav");
    const struct {
        unsigned before, after;
    } cases[] = {{0600, 0600}, {0640, 0640}, {0755, 0755}, {0444 | 0200, 0644},
                 {04755, 0755}, {02750, 0750}, {06711, 0711}, {01644, 0644}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::oct << c.before);
        writeFile(output, kOld);
        ASSERT_EQ(chmod(output.c_str(), c.before), 0);
        ASSERT_EQ(permissionBits(output), c.before);
        RunResult r = convert(output);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(readFile(output) == expected_);
        EXPECT_EQ(permissionBits(output), c.after);
        EXPECT_EQ(namesIn(dir_.path("")), (std::vector<std::string>{"in.rk", "out.wav"}));
    }
}

// A new file gets what opening it for writing would give: 0666 less the umask.
TEST_F(OutputRun, ANewFileGetsTheUsualPermissions) {
    for (mode_t mask : {022u, 027u, 0u}) {
        SCOPED_TRACE(mask);
        std::string output = dir_.path("new.wav");
        unlink(output.c_str());
        mode_t before = umask(mask);  // the child inherits it
        RunResult r = convert(output);
        umask(before);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(permissionBits(output), 0666u & ~mask);
    }
}

// The link stays a link, and the file it leads to is replaced, as writing
// through it did; the partial file was beside that file, and is gone.
TEST_F(OutputRun, ASymbolicLinkHasTheFileItLeadsToReplaced) {
    ASSERT_EQ(mkdir(dir_.path("store").c_str(), 0700), 0);
    struct Case {
        const char* what;
        std::string link, leadsTo, target;
        bool targetExists;
    };
    const Case cases[] = {
        {"relative link", "rel.wav", "store/a.wav", "store/a.wav", true},
        {"absolute link", "abs.wav", dir_.path("store/b.wav"), "store/b.wav", true},
        {"link to a link", "twice.wav", "rel.wav", "store/a.wav", true},
        {"dangling link", "dangling.wav", "store/new.wav", "store/new.wav", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.targetExists) writeFile(dir_.path(c.target), kOld);
        ASSERT_EQ(symlink(c.leadsTo.c_str(), dir_.path(c.link).c_str()), 0);
        RunResult r = convert(dir_.path(c.link));
        EXPECT_EQ(r.status, 0) << r.err;
        struct stat st {};
        ASSERT_EQ(lstat(dir_.path(c.link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_TRUE(readFile(dir_.path(c.target)) == expected_);
        EXPECT_TRUE(partialFilesIn(dir_.path("")).empty());
        EXPECT_TRUE(partialFilesIn(dir_.path("store")).empty());
    }
}

// As with any file moved into place: the name gets the new file, and the
// other names of the old one keep the old contents.
TEST_F(OutputRun, AHardLinkedOutputGetsANewFileTheOtherNamesKeepTheOld) {
    std::string output = dir_.path("out.wav"), other = dir_.path("other.wav");
    writeFile(output, kOld);
    ASSERT_EQ(link(output.c_str(), other.c_str()), 0);
    RunResult r = convert(output);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(readFile(output) == expected_);
    EXPECT_TRUE(readFile(other) == kOld);
    struct stat st {};
    ASSERT_EQ(stat(output.c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
}

// A device or a FIFO cannot be replaced by a file: it is written directly,
// and stays what it was. A FIFO's reader gets the samples, but the sizes
// cannot be filled in, so the run fails as for a pipe.
TEST_F(OutputRun, AnOutputThatIsNotARegularFileIsWrittenDirectly) {
    RunResult null = convert("/dev/null");
    EXPECT_EQ(null.status, 0) << null.err;

    std::string fifo = dir_.path("fifo.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Bytes received;
    std::thread reader([&] { received = readFile(fifo); });
    RunResult r = convert(fifo);
    reader.join();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Write Error!!: Illegal seek\n");
    EXPECT_EQ(received.size(), expected_.size());
    struct stat st {};
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(namesIn(dir_.path("")), (std::vector<std::string>{"fifo.wav", "in.rk"}));
}

// A path that names no file goes to the system as it is, and fails as
// opening it always did; no partial file is made for it.
TEST_F(OutputRun, PathsNamingNoFileFailAsTheSystemSays) {
    struct Case {
        std::string output, err;
    };
    const Case cases[] = {
        {dir_.path("missing/"), "output file " + dir_.path("missing/") + ": Is a directory\n"},
        {dir_.path(""), "output file " + dir_.path("") + ": Is a directory\n"},
        {dir_.path("in.rk/"), "output file " + dir_.path("in.rk/") + ": Is a directory\n"},
    };
    for (const auto& c : cases) {
        RunResult r = convert(c.output);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(namesIn(dir_.path("")), std::vector<std::string>{"in.rk"});
    }
}

TEST_F(OutputRun, OutputNamesAtTheLengthLimit) {
    std::string accents;
    for (int i = 0; i < 125; ++i) accents += "\xC3\xA9";
    for (const std::string& name : {std::string(251, 'n') + ".wav", accents + ".wav"}) {
        RunResult r = convert(dir_.path(name));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(readFile(dir_.path(name)) == expected_);
        EXPECT_TRUE(partialFilesIn(dir_.path("")).empty());
        unlink(dir_.path(name).c_str());
    }
}

// A file-size limit (ulimit -f) with its signal left as it is by default:
// the write that passes it raises SIGXFSZ, which ends the run, and the
// partial file goes first. The limits fall on the header, inside the first
// 64 KiB of samples, on that block's end and one byte short of the WAV.
TEST_F(OutputRun, AWritePastTheFileSizeLimitEndsByItsSignalLeavingTheOldFile) {
    std::string output = dir_.path("out.wav");
    for (long long limit : {0LL, 40LL, 30000LL, 65580LL, static_cast<long long>(expected_.size()) - 1}) {
        SCOPED_TRACE(::testing::Message() << "limit " << limit);
        writeFile(output, kOld);
        RunOptions options;
        options.fileSizeLimit = limit;
        options.fileSizeSignal = true;
        RunResult r = runBinary({input_, output}, options);
        EXPECT_EQ(r.signal, SIGXFSZ);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(readFile(output) == kOld);
        EXPECT_EQ(namesIn(dir_.path("")), (std::vector<std::string>{"in.rk", "out.wav"}));
    }
}

// Runs long enough to be caught in every stage: before the output is
// touched, while samples are written, while they are synced and moved.
class Interrupted : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(input_, recorder(4, randomBytes(1 << 18, 41)));
        std::vector<long long> times;
        for (int i = 0; i < 3; ++i) {
            writeFile(output_, kOld);
            auto start = std::chrono::steady_clock::now();
            RunResult clean = runBinary({input_, output_});
            times.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - start).count());
            ASSERT_EQ(clean.status, 0);
        }
        std::sort(times.begin(), times.end());
        runMicroseconds_ = times[1];
        complete_ = readFile(output_);
    }

    // A moment from the start to a little past the usual end.
    long long randomMoment() {
        return std::uniform_int_distribution<long long>(0, runMicroseconds_ * 11 / 10)(random_);
    }

    TempDir dir_;
    std::string input_ = dir_.path("long.rk"), output_ = dir_.path("out.wav");
    Bytes complete_;
    long long runMicroseconds_ = 0;
    std::mt19937 random_{20261212};
};

// Ctrl-C, kill's default, a closed terminal, Ctrl-\ (SIGQUIT), and a
// reader of standard output that goes away (`Tovrik IN OUT | head -c 100`:
// the next percentage shown raises SIGPIPE).
TEST_F(Interrupted, EndingSignalsLeaveTheOldFileOrTheCompleteOneAndNoPartial) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        int old = 0, complete = 0, ended = 0;
        for (int i = 0; i < 50; ++i) {
            writeFile(output_, kOld);
            RunOptions options;
            long long moment = randomMoment();
            if (signal == SIGPIPE) {
                options.closeOutputAfter = moment;
            } else {
                options.signal = signal;
                options.signalAfterMicroseconds = moment;
            }
            SCOPED_TRACE(::testing::Message() << strsignal(signal) << " after " << moment << " us");
            RunResult r = runBinary({input_, output_}, options);
            Bytes now = readFile(output_);
            bool isOld = now == kOld, isComplete = now == complete_;
            EXPECT_TRUE(isOld || isComplete);
            EXPECT_EQ(partialFilesIn(dir_.path("")), std::vector<std::string>{});
            if (r.signal != 0) {
                EXPECT_EQ(r.signal, signal);  // the shell sees 128 + its number
                ++ended;
            } else {
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_TRUE(isComplete);
            }
            old += isOld;
            complete += isComplete;
        }
        std::printf("%s: 50 runs, %d ended by it, %d left the old file, %d the complete one, 0 partial\n",
                    strsignal(signal), ended, old, complete);
        EXPECT_GT(old, 0);
        EXPECT_GT(ended, 0);
    }
}

// SIGKILL cannot be caught: the partial file may stay, under its own name,
// but the output path never holds a partial WAV.
TEST_F(Interrupted, KillLeavesTheOldFileOrTheCompleteOne) {
    int old = 0, complete = 0, leftovers = 0;
    for (int i = 0; i < 50; ++i) {
        writeFile(output_, kOld);
        RunOptions options;
        options.signal = SIGKILL;
        options.signalAfterMicroseconds = randomMoment();
        SCOPED_TRACE(::testing::Message() << "SIGKILL after " << options.signalAfterMicroseconds << " us");
        runBinary({input_, output_}, options);
        Bytes now = readFile(output_);
        bool isOld = now == kOld, isComplete = now == complete_;
        EXPECT_TRUE(isOld || isComplete);
        old += isOld;
        complete += isComplete;
        for (const auto& name : partialFilesIn(dir_.path(""))) {
            EXPECT_EQ(name.rfind(".out.wav.tovrik-partial-", 0), 0u) << name;
            EXPECT_EQ(name.size(), std::string(".out.wav.tovrik-partial-").size() + 6) << name;
            unlink(dir_.path(name).c_str());
            ++leftovers;
        }
    }
    std::printf("SIGKILL: 50 runs, %d left the old file, %d the complete one, %d a partial file beside it\n", old,
                complete, leftovers);
    EXPECT_GT(old, 0);
    EXPECT_GT(leftovers, 0);  // the moments chosen do reach the writing stage
}

TEST_F(Interrupted, TwoRunsOnOneOutputBothSucceedAndOneWins) {
    std::string other = dir_.path("other.rk");
    writeFile(other, recorder(3, randomBytes(3 << 16, 42)));
    ASSERT_EQ(runBinary({other, dir_.path("other.wav")}).status, 0);
    Bytes otherComplete = readFile(dir_.path("other.wav"));
    int first = 0, second = 0;
    for (int i = 0; i < 30; ++i) {
        writeFile(output_, kOld);
        RunResult a, b;
        std::thread racer([&] { a = runBinary({input_, output_}); });
        b = runBinary({other, output_});
        racer.join();
        EXPECT_EQ(a.status, 0) << a.err;
        EXPECT_EQ(b.status, 0) << b.err;
        Bytes now = readFile(output_);
        EXPECT_TRUE(now == complete_ || now == otherComplete);
        EXPECT_TRUE(partialFilesIn(dir_.path("")).empty());
        first += now == complete_;
        second += now == otherComplete;
    }
    std::printf("30 races: %d won by one run, %d by the other, never a mix\n", first, second);
}

}  // namespace
}  // namespace tovrik::test
