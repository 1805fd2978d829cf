// The floor a converter cannot beat: read every byte of the input and write
// as many bytes as the WAV file would hold, both in 64 KiB blocks, with no
// decoding at all. Used by bench/compare.sh.
//   copy_floor INPUT OUTPUT OUTPUT_BYTES
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: copy_floor INPUT OUTPUT OUTPUT_BYTES\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!in || !out) {
        std::perror("copy_floor");
        return 1;
    }
    unsigned long long left = std::strtoull(argv[3], nullptr, 10);
    std::vector<char> block(size_t{64} * 1024);
    while (std::fread(block.data(), 1, block.size(), in) == block.size()) {
    }
    while (left > 0) {
        size_t n = left < block.size() ? static_cast<size_t>(left) : block.size();
        if (std::fwrite(block.data(), 1, n, out) != n) return 1;
        left -= n;
    }
    return std::fclose(out) == 0 && std::fclose(in) == 0 ? 0 : 1;
}
