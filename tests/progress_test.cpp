// The running percentage, checked as a script would capture it: the whole
// standard output after the banner, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>

#include "convert/progress.h"
#include "convert/mul_div.h"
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

// The product is formed in two 64-bit halves; these pass 2^64 in every
// place a carry can go. Expected values from exact (Python) arithmetic.
TEST(Progress, MulDivIsExactPastSixtyFourBits) {
    constexpr uint64_t kMax = UINT64_MAX;
    struct Case {
        uint64_t a, b, d, floor, ceil;
    };
    const Case cases[] = {
        {3, 5, 2, 7, 8},
        {3, 5, kMax, 0, 1},
        {0, kMax, 7, 0, 0},
        {kMax, kMax - 1, kMax, kMax - 1, kMax - 1},
        {kMax, kMax, kMax - 1, kMax, kMax},  // the quotient passes 64 bits
        {0xFFFFFFFF00000001u, 0xFFFFFFFF00000001u, kMax, 18446744065119617027u, 18446744065119617028u},
        {12345678901234567891u, 9876543210987654321u, kMax - 58, 6609981178781634674u, 6609981178781634675u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " * " + std::to_string(c.b) + " / " + std::to_string(c.d));
        EXPECT_EQ(mulDivFloor(c.a, c.b, c.d), c.floor);
        EXPECT_EQ(mulDivCeil(c.a, c.b, c.d), c.ceil);
    }
}

// 100 * bytes passes 64 bits from 2^64 / 100 bytes (164 PiB) on; a file
// position reaches 2^63 - 1. The percentage and the points where it changes
// stay exact up there, and on a 32-bit machine the count of quiet updates
// stops at what a size_t holds instead of wrapping.
TEST(Progress, ExactForEverySizeAFilePositionHolds) {
    constexpr uint64_t kLargest = INT64_MAX;
    constexpr uint64_t kFirstOverflow = UINT64_MAX / 100 + 1;  // 100 * this passes 2^64
    EXPECT_EQ(startProgress(kLargest).nextChangeAt, 92233720368547759u);
    EXPECT_EQ(percentShown(kLargest, kLargest), 100u);
    EXPECT_EQ(percentShown(kLargest - 1, kLargest), 99u);
    EXPECT_EQ(percentShown(kLargest / 2, kLargest), 49u);
    EXPECT_EQ(percentShown(kFirstOverflow, kLargest), 2u);
    EXPECT_EQ(percentShown(1234567890123456789u, 5000000000000000000u), 24u);
    EXPECT_EQ(firstBytesAbove(49, kLargest), 4611686018427387904u);
    EXPECT_EQ(firstBytesAbove(98, kLargest), 9131138316486228049u);
    EXPECT_EQ(firstBytesAbove(51700, kLargest), UINT64_MAX);  // a tiny file's percentages

    // Each change point is the first byte count past the percentage.
    for (uint64_t size : {uint64_t{1}, uint64_t{513}, uint64_t{60000}, kFirstOverflow - 1, kFirstOverflow,
                          kFirstOverflow + 99, uint64_t{1} << 62, kLargest}) {
        for (uint64_t percent : {0, 1, 49, 50, 98, 99, 100}) {
            SCOPED_TRACE(std::to_string(size) + " bytes, " + std::to_string(percent) + " %");
            uint64_t at = firstBytesAbove(percent, size);
            EXPECT_GT(percentShown(at, size), percent);
            EXPECT_LE(percentShown(at - 1, size), percent);
        }
    }

    // From the start of the largest file: every update counted as quiet
    // leaves the value shown alone, and the next one changes it, unless the
    // count stopped at SIZE_MAX (a 32-bit size_t) short of the change.
    ProgressCounter progress = startProgress(kLargest);
    size_t quiet = updatesBeforeChange(progress, 4);
    ProgressCounter after = progress;
    countQuietUpdates(after, 4, quiet);
    EXPECT_EQ(percentShown(after.bytes, kLargest), progress.lastShown);
    EXPECT_EQ(updateProgress(after, 4), quiet < SIZE_MAX);
    progress.bytes = progress.nextChangeAt - 5;
    EXPECT_EQ(updatesBeforeChange(progress, 4), 1u);
    progress.bytes += 4;
    EXPECT_EQ(updatesBeforeChange(progress, 4), 0u);
}

}  // namespace
}  // namespace tovrik::test
