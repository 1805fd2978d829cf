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

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
    unsigned long long total = std::strtoull(argv[3], nullptr, 10), written = 0, read = 0;
    std::fseek(in, 0, SEEK_END);
    unsigned long long inputSize = static_cast<unsigned long long>(std::ftell(in));
    std::rewind(in);
    std::vector<char> block(size_t{64} * 1024);
    for (size_t got = 1; got > 0 || written < total;) {
        got = std::fread(block.data(), 1, block.size(), in);
        read += got;
        unsigned long long due =
            got > 0 && read < inputSize ? static_cast<unsigned long long>(static_cast<double>(total) * read / inputSize) : total;
        while (written < due) {
            size_t n = due - written < block.size() ? static_cast<size_t>(due - written) : block.size();
            if (std::fwrite(block.data(), 1, n, out) != n) return 1;
            written += n;
        }
    }
    bool stored = std::fflush(out) == 0 && fsync(fd) == 0;
    stored = std::fclose(out) == 0 && stored && std::rename(partial.c_str(), argv[2]) == 0;
    return stored && std::fclose(in) == 0 ? 0 : 1;
}
