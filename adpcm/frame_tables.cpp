// The frame-by-frame decoder's tables (frame_by_frame.h), worked out when
// compiled: constants in the program's data, shared by every kernel.
#include "adpcm/frame_by_frame.h"

namespace tovrik {
namespace {

template <int W>
constexpr FrameTables<W> makeFrameTables() {
    FrameTables<W> tables{};
    constexpr int kMagnitudeMask = (1 << (W - 1)) - 1;
    for (int index = 0; index < kStepCount; ++index) {
        for (int code = 0; code < (1 << W); ++code) {
            int diff = codeDifference(W, kStepTable[index], code & kMagnitudeMask);
            if (code >> (W - 1)) diff = -diff;
            int next = clampIndex(index + indexAdjustTable(W)[code]);
            tables.effects[(index << W) | code] =
                CodeEffect{static_cast<int16_t>(diff / 2), static_cast<int16_t>(diff - diff / 2), next};
        }
    }
    for (int pair = 0; pair < (1 << (2 * W)); ++pair) {
        int first = indexAdjustTable(W)[pair >> W];
        int second = indexAdjustTable(W)[pair & ((1 << W) - 1)];
        int low = clampIndex(clampIndex(0 + first) + second);
        int high = clampIndex(clampIndex(kStepCount - 1 + first) + second);
        tables.pairMoves[pair] = PairMove{static_cast<int8_t>(first + second),
                                          static_cast<int8_t>(low), static_cast<int8_t>(high)};
    }
    return tables;
}

}  // namespace

// constexpr: made by the compiler, never at start-up.
constexpr FrameTables<3> kFrameTables3 = makeFrameTables<3>();
constexpr FrameTables<4> kFrameTables4 = makeFrameTables<4>();
constexpr FrameTables<5> kFrameTables5 = makeFrameTables<5>();

}  // namespace tovrik
