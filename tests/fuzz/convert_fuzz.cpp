// Converts arbitrary bytes as a recorder file, once under a plain name and
// once under a .vrx name, and checks what must always hold: status 0 or 1,
// and on 0 a WAV file whose size fields and length agree with the frames the
// input held, read the recorder's way. (The samples themselves are the
// decoder target's and the whole-run tests' business.)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "adpcm/adpcm.h"
#include "app/run.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string scratchDir() {
    const char* shm = "/dev/shm";
    std::string base = access(shm, W_OK) == 0 ? shm : "/tmp";
    std::string pattern = base + "/tovrik-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// A plain array, still there when the exit handler runs.
char gScratch[256];

void removeScratch() {
    for (const char* name : {"/in.rk", "/in.vrx", "/out.wav", ""}) {
        std::remove((std::string(gScratch) + name).c_str());
    }
}

void put(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    bool written = size == 0 || std::fwrite(data, 1, size, f) == size;  // data may be null when empty
    if (!written || std::fclose(f) != 0) std::abort();
}

// The output's length and its 44-byte header (empty when there is none).
Bytes header(const std::string& path, long& length) {
    Bytes bytes(44);
    length = -1;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    if (std::fread(bytes.data(), 1, 44, f) != 44) bytes.clear();
    std::fseek(f, 0, SEEK_END);
    length = std::ftell(f);
    std::fclose(f);
    return bytes;
}

// Frames the recorder's way of reading finds: one small read per frame,
// a 512-byte jump whenever the count of frame bytes lands on 12288.
size_t expectedFrames(size_t size, int width, bool blocks) {
    size_t frames = 0, position = 512, counted = 0;
    for (;;) {
        size_t n = position < size ? std::min<size_t>(width, size - position) : 0;
        position += n;
        counted += width;
        if (blocks && counted == 12288) position += 512, counted = 0;
        if (n == 0) return frames;
        ++frames;
    }
}

uint32_t le32(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

void check(const std::string& dir, const char* name, const uint8_t* data, size_t size) {
    std::string in = dir + "/" + name, out = dir + "/out.wav";
    put(in, data, size);
    std::remove(out.c_str());
    const char* argv[] = {"Tovrik", in.c_str(), out.c_str()};
    int status = tovrik::runTovrik(3, argv);
    if (status != 0 && status != 1) std::abort();
    int width = size > 0 ? static_cast<int8_t>(data[0]) : 0;
    bool valid = tovrik::isValidCodeWidth(width);
    if (status != (valid ? 0 : 1)) std::abort();
    long length = 0;
    Bytes wav = header(out, length);
    if (!valid) {
        if (length != -1) std::abort();  // nothing written for a file it refused
        return;
    }
    size_t frames = expectedFrames(size, width, std::strcmp(name, "in.vrx") == 0);
    if (wav.empty() || static_cast<size_t>(length) != 44 + frames * 16 || le32(wav, 40) != frames * 16 ||
        le32(wav, 4) != frames * 16 + 36) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        std::freopen("/dev/null", "w", stdout);  // the banner and progress of every run
        std::snprintf(gScratch, sizeof gScratch, "%s", scratchDir().c_str());
        std::atexit(removeScratch);
        return true;
    }();
    (void)ready;
    check(gScratch, "in.rk", data, size);
    check(gScratch, "in.vrx", data, size);
    return 0;
}
