#include "app/console.h"

#include <cstdio>

namespace tovrik {

void printBanner() {
    static const char* const kRows[] = {
        "\n",
        "\t\t*********************************\t\n",
        "\t\t*    Roduziz Ov Odi Ravav       *\t\n",
        "\t\t*       Version 1.5             *\t\n",
        "\t\t*  tovrik.example.org           *\t\n",
        "\t\t*********************************\t\n",
        "Belmora Recoder Data To Wav Transform Tools\n",
        "Version 1.5\n",
        "Copyright (c) 2026 the Tovrik developers. Free to use and share.\n",
        "              2002-10-30  Add Support FF/REV data(.VRX)  \n",
        "Input Format : Tovrik input.rk/vrx output.wav\n",
        "\n",
    };
    for (const char* row : kRows) std::fputs(row, stdout);
}

}  // namespace tovrik
