// The running percentage, checked as a script would capture it: the whole
// standard output after the banner, byte for byte.
#include <gtest/gtest.h>

#include "tests/support.h"

namespace tovrik::test {
namespace {

std::string line(int percent) {
    return "\r Transform  " + std::to_string(percent) + " % End ";
}

std::string lines(int from, int to) {
    std::string text;
    for (int p = from; p <= to; ++p) text += line(p);
    return text;
}

const std::string kWait = "Wait pls....\n";
const std::string kDone = "\r Transform End ,thanks.\n";

TEST(Progress, WholeOutputAfterTheBanner) {
    struct Case {
        const char* what;
        std::string name;
        Bytes input;
        std::string expected;
    };
    // A 3-bit file of one FF/REV stretch and its block: the last frame's
    // pass reaches 96 %, the block's 512 bytes show on the final pass.
    Bytes oneStretch = recorder(3, randomBytes(12288 + 512, 4));
    const Case cases[] = {
        {"two 4-bit frames", "a.rk", recorder(4, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}),
         kWait + line(99) + line(100) + kDone},
        {"one 5-bit frame goes past 100", "a.rk", recorder(5, {1, 2, 3, 4, 5}), kWait + line(100) + line(101) + kDone},
        {"header only", "a.rk", recorder(4, {}), kWait + line(100) + kDone},
        {"a lone width byte", "a.rk", Bytes{4}, kWait + line(51700) + kDone},
        {"60000 bytes count up from 1", "a.rk", recorder(4, randomBytes(60000 - 512, 5)),
         kWait + lines(1, 100) + kDone},
        {"a skipped block shows on the next pass", "a.vrx", oneStretch, kWait + lines(3, 96) + line(100) + kDone},
        {"the same bytes, plain, are all frames", "a.rk", oneStretch, kWait + lines(3, 100) + kDone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir.path(c.name), c.input);
        RunResult r = runBinary({dir.path(c.name), dir.path("out.wav")});
        EXPECT_EQ(r.status, 0);
        ASSERT_EQ(r.out.substr(0, banner().size()), banner());
        EXPECT_EQ(r.out.substr(banner().size()), c.expected);
    }
}

}  // namespace
}  // namespace tovrik::test
