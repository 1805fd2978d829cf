/*
 * Builds the result the converter is checked against, by reading a recorder file the way the
 * recorder does: one frame at a time, with the skips past blocks and the percentages it prints.
 */
#include "tests/recorder_reading.h"

#include <algorithm>
#include <cstring>

#include "adpcm/adpcm.h"

namespace tovrik::test {

RecorderReading readTheRecordersWay(const std::vector<uint8_t>& file, int width, bool blocks) {
    RecorderReading reading;
    AdpcmState state;
    uint8_t frame[kMaxCodeWidth] = {};
    size_t position = 512;
    size_t counted = 0;
    // The count starts at 513, so a 1-byte file shows 517 * 100 / 1 = 51700 on its first 4-bit
    // frame.
    uint64_t consumed = 513, shown = 0;
    uint64_t size = std::max<uint64_t>(file.size(), 1);
    for (;;) {
        size_t n = position < file.size() ? std::min<size_t>(width, file.size() - position) : 0;
        std::memcpy(frame, file.data() + std::min(position, file.size()), n);
        position += n;
        consumed += width;
        if (consumed * 100 / size != shown) {
            shown = consumed * 100 / size;
            reading.percentages.push_back(shown);
        }
        counted += width;
        if (blocks && counted == 12288) {
            position += 512;
            consumed += 512;
            counted = 0;
        }
        // The test comes after the percentage and the skip, so the empty read past the end still
        // shows its value.
        if (n == 0) return reading;
        int16_t decoded[kSamplesPerFrame];
        decodeFrameReference(width, frame, decoded, state);
        reading.samples.insert(reading.samples.end(), decoded, decoded + kSamplesPerFrame);
    }
}

}  // namespace tovrik::test
