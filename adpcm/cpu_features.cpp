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

CpuidResult cpuid(unsigned leaf, unsigned subleaf) {
    CpuidResult r;
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

// XGETBV by hand: its intrinsic needs the XSAVE target, which the rest of
// the build does not assume.
unsigned long long extendedStateEnabled() {
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<unsigned long long>(high) << 32) | low;
}

bool bit(unsigned value, int n) { return ((value >> n) & 1U) != 0; }

}  // namespace

bool processorRunsAvx2() {
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    CpuidResult basic = cpuid(1, 0);
    if (!bit(basic.ecx, 27) || !bit(basic.ecx, 28)) return false;  // OSXSAVE, AVX
    // XCR0 bits 1 and 2: the SSE and AVX (upper YMM) state.
    constexpr unsigned long long kYmmState = 0x6;
    if ((extendedStateEnabled() & kYmmState) != kYmmState) return false;
    return bit(cpuid(7, 0).ebx, 5);  // AVX2
}

bool processorRunsAvx512Vbmi() {
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    if (!bit(cpuid(1, 0).ecx, 27)) return false;  // OSXSAVE: XGETBV may be used
    // XCR0 bits 1 and 2 (SSE and AVX state), 5 (mask registers), 6 and 7
    // (the upper halves of ZMM0-15, and ZMM16-31).
    constexpr unsigned long long kZmmState = 0xE6;
    if ((extendedStateEnabled() & kZmmState) != kZmmState) return false;
    CpuidResult features = cpuid(7, 0);
    return bit(features.ebx, 16) && bit(features.ebx, 30) && bit(features.ecx, 1);  // F, BW, VBMI
}
#else
bool processorRunsAvx2() { return false; }
bool processorRunsAvx512Vbmi() { return false; }
#endif

}  // namespace tovrik
