// Bytes that end exactly where readable memory ends, so that any read past
// them faults: the test of a decoder that must never read past its input.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovrik {

class GuardedBytes {
public:
    // Copies the bytes against the end of readable memory; data() is null
    // where this platform cannot make such memory.
    GuardedBytes(const uint8_t* bytes, size_t size);
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    const uint8_t* data() const { return start_; }

private:
    static void releaseRegion(uint8_t* region, size_t size);

    uint8_t* region_ = nullptr;  // what to give back, where there is one
    size_t regionSize_ = 0;
    const uint8_t* start_ = nullptr;
};

}  // namespace tovrik
