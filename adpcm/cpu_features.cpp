// The processor check behind the choice of decoder kernel. CPUID says what
// the processor has; XGETBV says whether the system saves the registers on a
// context switch (without that, AVX and AVX-512 instructions fault).
#include "adpcm/kernels.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#define TOVRIK_X86_CPUID 1
#endif

namespace tovrik {

#ifdef TOVRIK_X86_CPUID
namespace {

struct CpuidResult {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// The two CPUID leaves the features below are in (leaf 7 zero where the
// processor has no such leaf).
struct Cpuid {
    CpuidResult leaf1, leaf7;
};

Cpuid readCpuid() {
    Cpuid c;
    __cpuid_count(1, 0, c.leaf1.eax, c.leaf1.ebx, c.leaf1.ecx, c.leaf1.edx);
    if (__get_cpuid_max(0, nullptr) >= 7) __cpuid_count(7, 0, c.leaf7.eax, c.leaf7.ebx, c.leaf7.ecx, c.leaf7.edx);
    return c;
}

// Every feature bit read here, once: name, leaf, register, bit. Each
// becomes a function, cpuHas_<name>(const Cpuid&).
#define TOVRIK_CPU_FEATURES(X)     \
    X(osxsave, leaf1, ecx, 27)     \
    X(avx, leaf1, ecx, 28)         \
    X(avx2, leaf7, ebx, 5)         \
    X(avx512f, leaf7, ebx, 16)     \
    X(avx512bw, leaf7, ebx, 30)    \
    X(avx512vbmi, leaf7, ecx, 1)
#define TOVRIK_CPU_FEATURE_TEST(name, leaf, reg, bit) \
    bool cpuHas_##name(const Cpuid& c) { return ((c.leaf.reg >> (bit)) & 1U) != 0; }
TOVRIK_CPU_FEATURES(TOVRIK_CPU_FEATURE_TEST)
#undef TOVRIK_CPU_FEATURE_TEST

// XGETBV by hand: its intrinsic needs the XSAVE target, which the rest of
// the build does not assume.
unsigned long long extendedStateEnabled() {
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<unsigned long long>(high) << 32) | low;
}

// AVX's instructions are there and the system saves the given register
// state (XCR0's bits): OSXSAVE first, since XGETBV faults without it.
bool avxStateSaved(const Cpuid& c, unsigned long long state) {
    if (!cpuHas_osxsave(c) || !cpuHas_avx(c)) return false;
    return (extendedStateEnabled() & state) == state;
}

}  // namespace

bool processorRunsAvx2() {
    Cpuid c = readCpuid();
    // XCR0 bits 1 and 2: the SSE and AVX (upper YMM) state.
    constexpr unsigned long long kYmmState = 0x6;
    return avxStateSaved(c, kYmmState) && cpuHas_avx2(c);
}

bool processorRunsAvx512Vbmi() {
    Cpuid c = readCpuid();
    // XCR0 bits 1 and 2 (SSE and AVX state), 5 (mask registers), 6 and 7
    // (the upper halves of ZMM0-15, and ZMM16-31).
    constexpr unsigned long long kZmmState = 0xE6;
    return avxStateSaved(c, kZmmState) && cpuHas_avx512f(c) && cpuHas_avx512bw(c) && cpuHas_avx512vbmi(c);
}
#else
bool processorRunsAvx2() { return false; }
bool processorRunsAvx512Vbmi() { return false; }
#endif

}  // namespace tovrik
