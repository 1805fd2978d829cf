// The serial pass of the vector kernels (decode_avx512.cpp,
// decode_simd128.cpp): a chain's state carried through the segments in
// order. Each segment's map, composed in a vector lane, sends x to
// min(max(x, from), to) + move, modulo 2^8 for the index and 2^16 for the
// predictor (why that is exact: the opening comment of decode_avx512.cpp).
#pragma once

#include <cstddef>

namespace tovrik {

// Records in start[l] the value segment l begins from; returns the value
// after the last segment.
template <class T, size_t N>
T carryThroughSegments(T value, const T (&move)[N], const T (&from)[N], const T (&to)[N], T (&start)[N]) {
    for (size_t l = 0; l < N; ++l) {
        start[l] = value;
        T entry = value < from[l] ? from[l] : (value > to[l] ? to[l] : value);
        value = static_cast<T>(entry + move[l]);
    }
    return value;
}

}  // namespace tovrik
