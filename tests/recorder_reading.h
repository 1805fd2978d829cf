// What the converter must give for a recorder file, whatever the slicing:
// the file read the recorder's own way. Shared by the tests and the fuzz
// targets, so it needs nothing but the plain decoder.
#pragma once

#include <cstdint>
#include <vector>

namespace tovrik::test {

// A whole recorder file read the recorder's own way: one small read per
// frame, a 512-byte jump whenever the count of frame bytes lands on 12288
// (with blocks), each frame decoded by the plain decoder; and the
// percentages it shows, each the first time it is reached.
struct RecorderReading {
    std::vector<int16_t> samples;
    std::vector<uint64_t> percentages;
};
RecorderReading readTheRecordersWay(const std::vector<uint8_t>& file, int width, bool blocks);

}  // namespace tovrik::test
