// The floor a converter cannot beat: read every byte of the input and write
// as many bytes as the WAV file would hold, in 64 KiB blocks and in step, as
// a converter does (each block read is followed by its share of the
// output), with no decoding at all. It stores the result as Tovrik does:
// into a new file beside the output, synced to disk, closed, then renamed
// over the output.
// Used by bench/compare.sh.
//   copy_floor INPUT OUTPUT OUTPUT_BYTES
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "convert/mul_div.h"

namespace {

// 64-bit positions (off_t with _FILE_OFFSET_BITS=64): a long is 32 bits on
// 32-bit machines and on Windows.
unsigned long long sizeOf(std::FILE* file) {
    off_t size = fseeko(file, 0, SEEK_END) == 0 ? ftello(file) : -1;
    std::rewind(file);
    return size > 0 ? static_cast<unsigned long long>(size) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: copy_floor INPUT OUTPUT OUTPUT_BYTES\n");
        return 2;
    }
    std::string partial = std::string(argv[2]) + ".copy-floor-partial";
    std::FILE* in = std::fopen(argv[1], "rb");
    int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    std::FILE* out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!in || !out) {
        std::perror("copy_floor");
        return 1;
    }
    unsigned long long total = std::strtoull(argv[3], nullptr, 10);
    unsigned long long inputSize = sizeOf(in);
    std::vector<char> block(size_t{64} * 1024);
    unsigned long long read = 0, written = 0;
    for (bool ended = false; !ended;) {
        size_t got = std::fread(block.data(), 1, block.size(), in);
        read += got;
        ended = got < block.size();
        // This block's share of the output, the rest once the input ends.
        unsigned long long due = ended ? total : tovrik::mulDivFloor(total, read, inputSize);
        while (written < due) {
            auto n = static_cast<size_t>(std::min<unsigned long long>(block.size(), due - written));
            if (std::fwrite(block.data(), 1, n, out) != n) return 1;
            written += n;
        }
    }
    bool stored = std::fflush(out) == 0 && fsync(fd) == 0;
    stored = std::fclose(out) == 0 && stored && std::rename(partial.c_str(), argv[2]) == 0;
    return stored && std::fclose(in) == 0 ? 0 : 1;
}
