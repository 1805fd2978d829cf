// Writes a recorder file holding the test signal, for demos and benchmarks:
//   tovrik_encode WIDTH SECONDS OUTPUT
#include <cstdio>
#include <cstdlib>

#include "tools/encoder.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tovrik_encode WIDTH(3|4|5) SECONDS OUTPUT\n");
        return 2;
    }
    // atoi gives 0 for text that is not a number, which the range check then refuses.
    int width = std::atoi(argv[1]);
    int seconds = std::atoi(argv[2]);
    // The 3600-second cap keeps seconds * 8000, at most 28.8 million, inside an int.
    if (width < 3 || width > 5 || seconds <= 0 || seconds > 3600) {
        std::fprintf(stderr, "tovrik_encode: WIDTH must be 3, 4 or 5 and SECONDS 1..3600\n");
        return 2;
    }
    auto file = tovrik::recorderFile(width, tovrik::encodeFrames(width, tovrik::testSignal(seconds * 8000)));
    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out) {
        std::perror(argv[3]);
        return 1;
    }
    bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // The stream is closed even when the write fell short; a close can fail on its own while
    // flushing buffered bytes.
    if (std::fclose(out) != 0 || !ok) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
