// POSIX puts an unreadable page behind the bytes. WebAssembly faults on any
// access past the module's memory, so the memory is grown and the bytes
// put at its new end; nothing may allocate while they are read, or the
// allocator could take that memory (the tests only decode meanwhile).
#include "tests/guarded_bytes.h"

#include <cstring>

#if defined(__EMSCRIPTEN__)
#include <emscripten/heap.h>
#elif defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tovrik {

GuardedBytes::~GuardedBytes() { releaseRegion(region_, regionSize_); }

#if defined(__EMSCRIPTEN__)
GuardedBytes::GuardedBytes(const uint8_t* bytes, size_t size) {
    size_t before = emscripten_get_heap_size();
    if (!emscripten_resize_heap(before + size + 65536)) return;
    auto* end = reinterpret_cast<uint8_t*>(emscripten_get_heap_size());
    std::memcpy(end - size, bytes, size);
    start_ = end - size;
}
void GuardedBytes::releaseRegion(uint8_t*, size_t) {}  // the grown memory stays the module's
#elif defined(__unix__) || defined(__APPLE__)
GuardedBytes::GuardedBytes(const uint8_t* bytes, size_t size) {
    auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t readable = (size + page - 1) / page * page;
    void* region = mmap(nullptr, readable + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) return;
    region_ = static_cast<uint8_t*>(region);
    regionSize_ = readable + page;
    if (mprotect(region_ + readable, page, PROT_NONE) != 0) return;
    std::memcpy(region_ + readable - size, bytes, size);
    start_ = region_ + readable - size;
}
void GuardedBytes::releaseRegion(uint8_t* region, size_t size) {
    if (region != nullptr) munmap(region, size);
}
#else
GuardedBytes::GuardedBytes(const uint8_t*, size_t) {}
void GuardedBytes::releaseRegion(uint8_t*, size_t) {}
#endif

}  // namespace tovrik
