// a * b / d for 64-bit operands, exact for every value. Standard C++ has no
// 128-bit integer type, so the product is kept in two 64-bit halves: the
// same code is right on 32- and 64-bit machines and with any compiler.
#pragma once

#include <cstdint>

namespace tovrik {

struct Product128 {
    uint64_t high = 0;
    uint64_t low = 0;
};

constexpr bool operator==(Product128 a, Product128 b) { return a.high == b.high && a.low == b.low; }

constexpr Product128 multiplyWide(uint64_t a, uint64_t b) {
    constexpr uint64_t kLow32 = 0xFFFFFFFFu;
    uint64_t lowLow = (a & kLow32) * (b & kLow32);
    uint64_t lowHigh = (a & kLow32) * (b >> 32);
    uint64_t highLow = (a >> 32) * (b & kLow32);
    uint64_t highHigh = (a >> 32) * (b >> 32);
    // Three numbers below 2^32 each: no carry is lost.
    uint64_t middle = (lowLow >> 32) + (lowHigh & kLow32) + (highLow & kLow32);
    return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32), (middle << 32) | (lowLow & kLow32)};
}

// a * b / d rounded down; UINT64_MAX when the quotient does not fit in 64
// bits. d must not be 0.
constexpr uint64_t mulDivFloor(uint64_t a, uint64_t b, uint64_t d) {
    Product128 product = multiplyWide(a, b);
    if (product.high >= d) return UINT64_MAX;
    // Long division, one bit at a time; the remainder stays below d, and a
    // bit shifted out of it means the true value exceeds d.
    uint64_t remainder = product.high;
    uint64_t quotient = 0;
    for (int bit = 63; bit >= 0; --bit) {
        bool carry = (remainder >> 63) != 0;
        remainder = (remainder << 1) | ((product.low >> bit) & 1u);
        quotient <<= 1;
        if (carry || remainder >= d) {
            remainder -= d;
            quotient |= 1u;
        }
    }
    return quotient;
}

// a * b / d rounded up; UINT64_MAX when it does not fit in 64 bits.
constexpr uint64_t mulDivCeil(uint64_t a, uint64_t b, uint64_t d) {
    uint64_t quotient = mulDivFloor(a, b, d);
    if (quotient == UINT64_MAX || multiplyWide(quotient, d) == multiplyWide(a, b)) return quotient;
    return quotient + 1;
}

}  // namespace tovrik
