/*
 * Prints the start-up banner on standard output, in a fixed order: the top rows of a tab-indented
 * star box, a row with the build's version text left-justified in a fixed field, the box's closing
 * rows, a plain version line, then the rows that follow it. Fixed rows go out through printRows in
 * array order, and the version rows are formatted between them, so the order of the calls is the
 * order on screen.
 */
#include "app/console.h"

#include <cstdio>

#ifndef TOVRIK_VERSION
#error "TOVRIK_VERSION, the banner's fixed version text, comes from CMakeLists.txt"
#endif

namespace tovrik {
namespace {

// The box is 33 characters wide between its tabs; the version's row pads
// the version to fill it.
constexpr int kVersionField = 16;
// Checked at compile time because %-*s pads but never cuts: with a field of 16, a 5-character
// version gets 11 spaces, and a longer one would push the closing star out of line.
static_assert(sizeof(TOVRIK_VERSION) - 1 <= kVersionField, "the version must fit the banner's box");

void printRows(const char* const* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) std::fputs(rows[i], stdout);
}

}  // namespace

void printBanner() {
    static const char* const kBoxTop[] = {
        "\n",
        "\t\t*********************************\t\n",
        "\t\t*    Roduziz Ov Odi Ravav       *\t\n",
    };
    static const char* const kBoxBottom[] = {
        "\t\t*  tovrik.example.org           *\t\n",
        "\t\t*********************************\t\n",
        "Belmora Recoder Data To Wav Transform Tools\n",
    };
    static const char* const kAfterVersion[] = {
        "Copyright (c) 2026 the Tovrik developers. Free to use and share.\n",
        "              2002-10-30  Add Support FF/REV data(.VRX)  \n",
        "Input Format : Tovrik input.rk/vrx output.wav\n",
        "\n",
    };
    printRows(kBoxTop, sizeof kBoxTop / sizeof *kBoxTop);
    std::printf("\t\t*       Version %-*s*\t\n", kVersionField, TOVRIK_VERSION);
    printRows(kBoxBottom, sizeof kBoxBottom / sizeof *kBoxBottom);
    std::fputs("Version " TOVRIK_VERSION "\n", stdout);
    printRows(kAfterVersion, sizeof kAfterVersion / sizeof *kAfterVersion);
}

}  // namespace tovrik
