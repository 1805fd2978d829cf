// Injected I/O faults, walked one operation at a time: the k-th file
// operation of a run fails, for k = 1, 2, ... until a run passes with no
// fault hit. Every faulty run must end with status 1 and the message for
// that operation, leave the input as it was, leave the output path holding
// exactly what it held before (nothing, or the previous file with its
// permission bits), and leave no partial file behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <sstream>

#include "tests/support.h"

namespace tovrik::test {
namespace {

struct Fault {
    bool hit = false;
    std::string operation, role, when;
};

Fault readFault(const std::string& log) {
    Fault fault;
    Bytes bytes = readFile(log);
    std::string text(bytes.begin(), bytes.end());
    std::istringstream words(text);
    fault.hit = static_cast<bool>(words >> fault.operation >> fault.role >> fault.when);
    return fault;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The operations that prepare the output are reported as the output's
// failure to open; those on the written file as a write error.
bool preparesOutput(const std::string& operation) {
    return operation == "open" || operation == "create" || operation == "wrap" || operation == "chmod";
}

void checkMessage(const Fault& fault, const RunResult& r, const std::string& output) {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.find("Transform End"), std::string::npos);
    if (fault.operation == "open" && fault.role == "input") {
        EXPECT_EQ(r.out.substr(r.out.size() - 27), "the input file not existing");
    } else if (fault.role == "output" && preparesOutput(fault.operation)) {
        EXPECT_TRUE(startsWith(r.err, "output file " + output + ": ")) << r.err;
    } else if (fault.role == "input") {
        EXPECT_TRUE(startsWith(r.err, "input file: ")) << r.err;
    } else {
        EXPECT_TRUE(startsWith(r.err, "Write Error!!: ")) << r.err;
    }
}

struct Recording {
    const char* name;
    Bytes input;
    size_t frames;
};

const Bytes kOldOutput = {'o', 'l', 'd', ' ', 'w', 'a', 'v', 0, 9, 8, 7};
constexpr unsigned kOldMode = 0640;

// Walks every fault point of one conversion; returns the kinds of
// operation failed ("<operation> <role>").
std::set<std::string> walk(const Recording& c, bool previousOutput, bool removalFails) {
    TempDir dir;
    std::string input = dir.path(c.name), output = dir.path("out.wav"), log = dir.path("fault.log");
    writeFile(input, c.input);
    RunOptions options;
    options.environment = {"LD_PRELOAD=" TOVRIK_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
                           "TOVRIK_FAULT_INPUT=" + input, "TOVRIK_FAULT_OUTPUT=" + output,
                           "TOVRIK_FAULT_LOG=" + log};
    if (removalFails) options.environment.push_back("TOVRIK_FAULT_REMOVE=1");
    std::set<std::string> kinds;
    for (int k = 1; k < 200; ++k) {
        SCOPED_TRACE(::testing::Message() << "k = " << k);
        std::remove(output.c_str());
        std::remove(log.c_str());
        for (const auto& name : partialFilesIn(dir.path(""))) std::remove(dir.path(name).c_str());
        if (previousOutput) {
            writeFile(output, kOldOutput);
            chmod(output.c_str(), kOldMode);
        }
        options.environment.push_back("TOVRIK_FAULT_AT=" + std::to_string(k));
        RunResult r = runBinary({input, output}, options);
        options.environment.pop_back();
        Fault fault = readFault(log);
        EXPECT_EQ(readFile(input), c.input);
        std::vector<std::string> partial = partialFilesIn(dir.path(""));
        if (!fault.hit) {  // past the last operation: a clean run
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(readFile(output).size(), 44 + c.frames * 16);
            if (previousOutput) {
                EXPECT_EQ(permissionBits(output), kOldMode);
            }
            EXPECT_TRUE(partial.empty());
            return kinds;
        }
        kinds.insert(fault.operation + " " + fault.role);
        SCOPED_TRACE(fault.operation + " " + fault.role);
        checkMessage(fault, r, output);
        if (previousOutput) {
            EXPECT_TRUE(readFile(output) == kOldOutput);
            EXPECT_EQ(permissionBits(output), kOldMode);
        } else {
            EXPECT_FALSE(fileExists(output));
        }
        // A partial file exists from its creation to its rename; only a
        // removal that fails may leave it, and then the run says so.
        bool madePartial = fault.when == "after" && !(fault.operation == "create" && fault.role == "output");
        if (removalFails && madePartial) {
            EXPECT_EQ(partial.size(), 1u);
            if (partial.size() != 1) continue;
            std::string said = "Tovrik: could not remove the unfinished file " + dir.path(partial[0]) +
                               ": Input/output error\n";
            EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
        } else {
            EXPECT_TRUE(partial.empty());
        }
    }
    ADD_FAILURE() << "the walk did not end";
    return kinds;
}

// Every kind of file operation a conversion makes, each of which the walk
// must have failed at least once: the input's opening, size check, reading
// and closing; the partial file's creation, its stream, the writes, the
// header's seek, the flush, sync, close and the rename into place.
const char* const kOperationsOfARun[] = {
    "open input",    "seek input",   "tell input",   "read input",    "close input",
    "create output", "wrap output",  "write output", "seek output",   "flush output",
    "sync output",   "close output", "rename output",
};

TEST(Faults, EveryFileOperationFailureIsCaught) {
    const Recording cases[] = {
        {"plain.rk", recorder(4, randomBytes(4 * 5000, 21)), 5000},                      // two PCM buffers
        {"blocks.vrx", recorder(3, randomBytes(3 * 4096 + 512 + 3 * 904, 22)), 5000},  // a block too
    };
    for (const auto& c : cases) {
        for (bool previous : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (previous ? ", over a previous output" : ", no previous output"));
            std::set<std::string> walked = walk(c, previous, false);
            for (const char* kind : kOperationsOfARun) {
                EXPECT_EQ(walked.count(kind), 1u) << "no fault walked at " << kind;
            }
            EXPECT_EQ(walked.count("chmod output"), previous ? 1u : 0u) << "the old output's mode is copied";
        }
    }
}

// The one thing that may be left: a partial file the system refuses to
// remove. The run names it, and the output path is still as it was.
TEST(Faults, AnUnremovablePartialFileIsReported) {
    const Recording c = {"plain.rk", recorder(4, randomBytes(4 * 5000, 23)), 5000};
    for (bool previous : {false, true}) {
        SCOPED_TRACE(previous ? "over a previous output" : "no previous output");
        walk(c, previous, true);
    }
}

// One failure at each stage of a run: real where the system can make it (a
// file-size limit), injected where it cannot (a failed read, seek, sync or
// rename). Each leaves the folder as it was: nothing new where there was
// no output, the previous output byte for byte where there was one.
TEST(Faults, AFailureAtAnyStageLeavesTheFolderAsItWas) {
    const size_t frames = 3 * 4096 + 500;  // three full buffers and a partial one
    const Bytes big = recorder(4, randomBytes(frames * 4, 3));
    const Bytes tiny = recorder(4, randomBytes(4, 3));
    const Bytes severalBlocks = recorder(4, randomBytes(4 * 40000, 3));  // read in more than one piece
    const std::string tooLarge = "Write Error!!: File too large\n";
    struct Case {
        const char* what;
        const Bytes& input;
        long long limit;
        const char* faultOn;
        std::string err;
    };
    const Case cases[] = {
        {"file-size limit at the header", tiny, 0, nullptr, tooLarge},
        {"file-size limit inside the header", big, 20, nullptr, tooLarge},
        {"file-size limit at a buffer flush", big, 44 + 65536 + 10, nullptr, tooLarge},
        {"file-size limit at the last buffer", big, 44 + 3 * 65536 + 100, nullptr, tooLarge},
        {"file-size limit at the last byte", big, 44 + static_cast<long long>(frames) * 16 - 1, nullptr, tooLarge},
        {"the size patch", big, -1, "seek output after", "Write Error!!: Input/output error\n"},
        {"a read error", severalBlocks, -1, "read input after", "input file: Input/output error\n"},
        {"the sync to disk", big, -1, "sync output after", "Write Error!!: Input/output error\n"},
        {"the rename", big, -1, "rename output after", "Write Error!!: Invalid cross-device link\n"},
    };
    for (const auto& c : cases) {
        for (bool previous : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (previous ? ", over a previous output" : ", no previous output"));
            TempDir dir, logs;
            std::string input = dir.path("in.rk"), output = dir.path("out.wav"), log = logs.path("fault.log");
            writeFile(input, c.input);
            if (previous) {
                writeFile(output, kOldOutput);
                chmod(output.c_str(), kOldMode);
            }
            std::vector<std::string> before = namesIn(dir.path(""));
            RunOptions options;
            options.fileSizeLimit = c.limit;
            if (c.faultOn) {
                options.environment = {"LD_PRELOAD=" TOVRIK_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
                                       "TOVRIK_FAULT_INPUT=" + input, "TOVRIK_FAULT_OUTPUT=" + output,
                                       "TOVRIK_FAULT_LOG=" + log, std::string("TOVRIK_FAULT_ON=") + c.faultOn};
            }
            RunResult r = runBinary({input, output}, options);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(r.out.find("Transform End"), std::string::npos);
            EXPECT_EQ(readFault(log).hit, c.faultOn != nullptr);
            EXPECT_EQ(namesIn(dir.path("")), before);
            if (previous) {
                EXPECT_TRUE(readFile(output) == kOldOutput);
                EXPECT_EQ(permissionBits(output), kOldMode);
            }
        }
    }
}

}  // namespace
}  // namespace tovrik::test
