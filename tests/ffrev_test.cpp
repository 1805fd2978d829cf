#include <gtest/gtest.h>

#include "convert/ffrev.h"
#include "tests/support.h"

namespace tovrik::test {
namespace {

TEST(FfRev, NameRuleLooksAtTheLastTwoCharactersOnly) {
    constexpr NameReading blocks = NameReading::FfRevBlocks, rk = NameReading::EndsInRk,
                          shortName = NameReading::ShortName;
    // The reading says why, as the page tells it: blocks, a name ending in
    // "rk"/"RK", or a name too short to carry the rule.
    const struct {
        const char* path;
        NameReading reading;
    } cases[] = {
        {"a.rk", rk},      {"A.RK", rk},      {"mark", rk},         {"dir/x.rk", rk},
        {"a.Rk", blocks},  {"a.rK", blocks},  {"a.wav", blocks},    {"a.vrx", blocks},
        {"a.VRX", blocks}, {"abcd", blocks},  {"ab", shortName},    {"abc", shortName},
        {"rk", shortName}, {"", shortName},   {"a.rk ", blocks},
        // Characters as their owner sees them, in any script.
        {"\u0430\u0431", shortName},            // two Cyrillic letters, four bytes
        {"\u0430\u0431\u0432", shortName},      // three letters
        {"\u0430\u0431\u0432\u0433", blocks},   // four
        {"x\U0001F399\u0440\u043A", blocks},   // ends in Cyrillic "rk", not the Latin one
        {"\u0417\u0430\u043F\u0438\u0441\u044C.rk", rk},
        {"\u0417\u0430\u043F\u0438\u0441\u044C.vrx", blocks},
        {"\uB179\uC74C \U0001F399.RK", rk},
        {"\uB179\uC74C \U0001F399", blocks},
        // A name that is not UTF-8, in an 8-bit code page: a byte is a
        // character. In CP1251, four, three and two Cyrillic letters; one
        // ending in "rk"; UTF-8's Cyrillic "а" followed by bytes UTF-8 does
        // not allow there ("Р°ёё" in CP1251); overlong forms of "/".
        {"\xB8\xB8\xB8\xB8", blocks},
        {"\xB8\xB8\xB8", shortName},
        {"\xE0\xE1", shortName},
        {"\xC7\xE0\xEF.rk", rk},
        {"\xD0\xB0\xB8\xB8", blocks},
        {"\xC0\xAF\xC0\xAF", blocks},
        // UTF-8's limits: a surrogate's bytes, a code point past U+10FFFF,
        // a sequence cut short; each a byte at a time.
        {"\xED\xA0\x80", shortName},
        {"\xED\xA0\x80\x80", blocks},
        {"\xF4\x90\x80\x80", blocks},
        {"ab\xE2\x82", blocks},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readingByName(c.path), c.reading) << '"' << c.path << '"';
        EXPECT_EQ(detectFfRevBlocks(c.path), c.reading == blocks ? kFfRevInterval : 0u) << '"' << c.path << '"';
    }
}

// Counting read by read, the block falls after 4096 3-bit or 3072 4-bit
// frames, every time; 5-bit reads step over 12288 and never land on it.
// The look-ahead used by the fast path must name the same reads.
TEST(FfRev, BlocksFallWhereTheCounterLandsOnTheInterval) {
    const struct {
        int width;
        size_t readsPerBlock;  // 0: never
    } cases[] = {{3, 4096}, {4, 3072}, {5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        SkipCounter counter{kFfRevInterval, 0};
        std::vector<size_t> blockReads;
        for (size_t read = 1; read <= 4 * 4096; ++read) {
            size_t ahead = readsBeforeNextBlock(counter, c.width);
            bool due = countRead(counter, c.width);
            if (due) blockReads.push_back(read);
            ASSERT_EQ(ahead == 0, due) << "read " << read;
        }
        std::vector<size_t> expected;
        for (size_t r = c.readsPerBlock; c.readsPerBlock && r <= 4 * 4096; r += c.readsPerBlock) expected.push_back(r);
        EXPECT_EQ(blockReads, expected);
    }
    SkipCounter plain{0, 0};
    for (int read = 0; read < 5000; ++read) ASSERT_FALSE(countRead(plain, 3));
}

Bytes convert(const TempDir& dir, const std::string& name, const Bytes& input) {
    writeFile(dir.path(name), input);
    RunResult r = runBinary({dir.path(name), dir.path(name + ".wav")});
    EXPECT_EQ(r.status, 0) << name << r.err;
    return readFile(dir.path(name + ".wav"));
}

TEST(FfRev, BlocksNeverReachTheDecoder) {
    struct Case {
        const char* what;
        int width;
        size_t frames;
        size_t lastFrameShortBy;
        bool blockAtEnd;
    };
    const Case cases[] = {
        {"4-bit, one block and 10 frames", 4, 3072 + 10, 0, false},
        {"3-bit, three blocks and a short frame", 3, 3 * 4096 + 77, 1, false},
        {"4-bit, ends exactly on a block boundary", 4, 2 * 3072, 0, false},
        {"3-bit, ends with a whole block", 3, 4096, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Bytes frames = randomBytes(c.frames * c.width - c.lastFrameShortBy, c.width);
        Bytes plain = convert(dir, "plain.rk", recorder(c.width, frames));
        Bytes blocked = convert(dir, "blocked.VRX", recorder(c.width, withBlocks(frames, c.blockAtEnd)));
        ASSERT_EQ(plain.size(), 44 + c.frames * 16);
        EXPECT_EQ(plain[40] | (plain[41] << 8) | (plain[42] << 16) | (plain[43] << 24), c.frames * 16);
        EXPECT_TRUE(plain == wavFile(referenceSamples(c.width, frames)));
        EXPECT_TRUE(blocked == plain);
    }
}

TEST(FfRev, FileEndingInsideABlockFinishesNormally) {
    TempDir dir;
    Bytes frames = randomBytes(2 * kFfRevInterval, 9);
    Bytes cut = withBlocks(frames, true);
    cut.resize(cut.size() - 200);
    EXPECT_TRUE(convert(dir, "cut.vrx", recorder(4, cut)) == convert(dir, "whole.rk", recorder(4, frames)));
}

TEST(FfRev, FiveBitFilesDecodeTheirBlocksAsFrames) {
    TempDir dir;
    Bytes frames = withBlocks(randomBytes(5 * 3000, 5), false);
    frames.resize(5 * 2600);  // 12288 + 512 + change, a whole number of frames
    Bytes asVrx = convert(dir, "five.vrx", recorder(5, frames));
    EXPECT_TRUE(asVrx == convert(dir, "five.rk", recorder(5, frames)));
    EXPECT_EQ(asVrx.size(), 44 + 2600u * 16);
}

}  // namespace
}  // namespace tovrik::test
