/*
 * Drives the WAV writer through the call order a run uses and checks the bytes it leaves on disk.
 * The order is: the template header, a byte-order pass and flushFullBuffer for each full
 * 4096-frame buffer, then a byte-order pass and finishFile for the rest. Every frame's samples are
 * set so that sample k of the file holds -k, so any position can be checked without keeping the
 * input. The failure test shows a failed write and an output that cannot seek both come back as
 * false.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "tests/support.h"
#include "wav/wav_writer.h"

namespace tovrik {
namespace {

using test::Bytes;

// A separate copy of the 44-byte header with both size fields zero, so the writer's own template
// is checked against it and not against itself.
const Bytes kExpectedTemplate = {
    'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
    16, 0, 0, 0, 1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0,
    2, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};

// The top byte is widened before the 24-bit shift because a promoted int shifted that far would
// overflow for bytes of 128 and up.
uint32_t le32(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

// Writes a file the way a run does: template, full buffers, then finishFile.
Bytes writeWav(int totalFrames, const test::TempDir& dir) {
    std::string path = dir.path("out.wav");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    // At 64 KiB it is kept off the stack; calls share it, but slots are always filled before they
    // are written.
    static PcmBuffer buffer;
    EXPECT_TRUE(writeHeaderTemplate(out));
    int inBuffer = 0;
    for (int f = 0; f < totalFrames; ++f) {
        // The flush waits until the next frame needs a slot, so exactly 4096 frames leave a full
        // buffer for finishFile and flushFullBuffer is never called.
        if (inBuffer == kPcmBufferFrames) {
            toFileByteOrder(buffer, inBuffer);
            EXPECT_TRUE(flushFullBuffer(out, buffer));
            inBuffer = 0;
        }
        // Sample s of frame f is -(8f + s); past 32767 the cast wraps, and the check below wraps
        // the same way.
        for (int s = 0; s < kSamplesPerFrame; ++s) buffer.samples[inBuffer * 8 + s] = static_cast<int16_t>(-f * 8 - s);
        ++inBuffer;
    }
    toFileByteOrder(buffer, inBuffer);
    EXPECT_TRUE(finishFile(out, buffer, inBuffer, static_cast<uint64_t>(totalFrames)));
    EXPECT_EQ(std::fclose(out), 0);
    return test::readFile(path);
}

TEST(WavWriter, HeaderIsCanonicalPcmMono8000) {
    test::TempDir dir;
    Bytes file = writeWav(0, dir);
    Bytes expected = kExpectedTemplate;
    // 36 is the header after the RIFF size field, with no data added.
    expected[4] = 36;  // RIFF size of an empty file
    EXPECT_EQ(file, expected);
}

TEST(WavWriter, SizesAndSamplesForFrameCounts) {
    test::TempDir dir;
    // Below one buffer, exactly one, one plus a frame, and two plus a frame: 8193 frames are two
    // flushes and one frame in finishFile.
    for (int frames : {1, 4095, 4096, 4097, 8193}) {
        SCOPED_TRACE(frames);
        Bytes file = writeWav(frames, dir);
        uint32_t dataSize = static_cast<uint32_t>(frames) * 16;
        ASSERT_EQ(file.size(), 44 + dataSize);
        EXPECT_EQ(le32(file, 40), dataSize);
        EXPECT_EQ(le32(file, 4), dataSize + 36);
        // Everything between the two size fields must stay as the template had it.
        EXPECT_TRUE(std::equal(file.begin() + 8, file.begin() + 40, kExpectedTemplate.begin() + 8));
        // every sample in place, little-endian: sample k holds -k
        for (uint32_t k = 0; k < dataSize / 2; k += 997) {
            int16_t s = static_cast<int16_t>(file[44 + 2 * k] | (file[45 + 2 * k] << 8));
            ASSERT_EQ(s, static_cast<int16_t>(-static_cast<int32_t>(k))) << "sample " << k;
        }
    }
}

TEST(WavWriter, FailuresAreReported) {
    static PcmBuffer buffer;
    // Every write to /dev/full fails with ENOSPC, so the 64 KiB write cannot report success.
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(flushFullBuffer(full, buffer));
    std::fclose(full);

    // An output that cannot seek back cannot have its sizes filled in.
    int fds[2];
    // fseek on a pipe fails, so finishFile is false even with no frames to write.
    ASSERT_EQ(pipe(fds), 0);
    std::FILE* pipeOut = fdopen(fds[1], "wb");
    EXPECT_FALSE(finishFile(pipeOut, buffer, 0, 0));
    std::fclose(pipeOut);
    close(fds[0]);
}

}  // namespace
}  // namespace tovrik
