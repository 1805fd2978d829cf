// Whole conversions in-process, held to a model of the recorder's own way of
// reading: one small read per frame, a 512-byte jump whenever the count of
// frame bytes lands on 12288, each frame decoded by the plain decoder. Long
// random streams cross many input blocks, PCM buffers and FF/REV blocks.
// Runs once for each decoder kernel this machine supports.
#include <gtest/gtest.h>

#include <random>

#include "app/run.h"
#include "tests/kernel_fixture.h"
#include "tests/support.h"

namespace tovrik::test {
namespace {

class FastPath : public ForcedKernel {};

TEST_P(FastPath, LongRandomStreamsMatchTheModel) {
    std::mt19937 random(77);
    TempDir dir;
    for (int width = 3; width <= 5; ++width) {
        for (const char* name : {"in.rk", "in.vrx"}) {
            for (int trial = 0; trial < 3; ++trial) {
                size_t length = 200000 + random() % 300000;  // several 64 KiB reads, never whole frames
                Bytes file = recorder(static_cast<uint8_t>(width), randomBytes(length, random()));
                SCOPED_TRACE(::testing::Message() << width << "-bit " << name << ", " << file.size() << " bytes");
                writeFile(dir.path(name), file);
                std::string in = dir.path(name), out = dir.path("out.wav");
                const char* argv[] = {"Tovrik", in.c_str(), out.c_str()};
                ::testing::internal::CaptureStdout();
                int status = runTovrik(3, argv);
                ::testing::internal::GetCapturedStdout();
                ASSERT_EQ(status, 0);
                bool blocks = std::string(name) == "in.vrx";
                ASSERT_TRUE(readFile(out) == wavFile(readTheRecordersWay(file, width, blocks).samples));
            }
        }
    }
}

TOVRIK_FOR_EACH_KERNEL(FastPath);

}  // namespace
}  // namespace tovrik::test
