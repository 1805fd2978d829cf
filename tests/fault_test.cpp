// Injected I/O faults, walked one operation at a time: the k-th file
// operation of a run fails, for k = 1, 2, ... until a run passes with no
// fault hit. Every faulty run must end with status 1 and the message for
// that operation, leave the input as it was, and create no output when the
// fault came before the output was opened.
#include <gtest/gtest.h>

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

void checkFaultyRun(const Fault& fault, const RunResult& r, const std::string& output) {
    SCOPED_TRACE(fault.operation + " " + fault.role);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.find("Transform End"), std::string::npos);
    if (fault.operation == "open" && fault.role == "input") {
        EXPECT_EQ(r.out.substr(r.out.size() - 27), "the input file not existing");
    } else if (fault.operation == "open") {
        EXPECT_TRUE(startsWith(r.err, "output file " + output + ": ")) << r.err;
    } else if (fault.role == "input") {
        EXPECT_TRUE(startsWith(r.err, "input file: ")) << r.err;
    } else {
        EXPECT_TRUE(startsWith(r.err, "Write Error!!: ")) << r.err;
    }
    if (fault.when == "before" && fault.role == "input") {
        EXPECT_FALSE(fileExists(output));
    }
}

TEST(Faults, EveryFileOperationFailureIsCaught) {
    struct Case {
        const char* name;
        Bytes input;
        size_t frames;
    };
    const Case cases[] = {
        {"plain.rk", recorder(4, randomBytes(4 * 5000, 21)), 5000},                      // two PCM buffers
        {"blocks.vrx", recorder(3, randomBytes(3 * 4096 + 512 + 3 * 904, 22)), 5000},  // a block too
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::string input = dir.path(c.name), output = dir.path("out.wav"), log = dir.path("fault.log");
        writeFile(input, c.input);
        RunOptions options;
        options.environment = {"LD_PRELOAD=" TOVRIK_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
                               "TOVRIK_FAULT_INPUT=" + input, "TOVRIK_FAULT_OUTPUT=" + output,
                               "TOVRIK_FAULT_LOG=" + log};
        Bytes clean;
        int points = 0;
        for (int k = 1; k < 200; ++k) {
            std::remove(output.c_str());
            std::remove(log.c_str());
            options.environment.push_back("TOVRIK_FAULT_AT=" + std::to_string(k));
            RunResult r = runBinary({input, output}, options);
            options.environment.pop_back();
            Fault fault = readFault(log);
            EXPECT_EQ(readFile(input), c.input) << "k = " << k;
            if (!fault.hit) {  // past the last operation: a clean run
                EXPECT_EQ(r.status, 0) << r.err;
                clean = readFile(output);
                break;
            }
            ++points;
            checkFaultyRun(fault, r, output);
        }
        std::printf("%s: %d fault points walked\n", c.name, points);
        EXPECT_GT(points, 15);
        EXPECT_EQ(clean.size(), 44 + c.frames * 16);
    }
}

}  // namespace
}  // namespace tovrik::test
