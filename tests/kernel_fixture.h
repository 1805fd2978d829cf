// Runs a test once for each decoder kernel of this build (the registry's
// rows), forced in turn. A kernel this processor cannot run is reported as
// skipped, never as passed.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "adpcm/kernels.h"

namespace tovrik {

inline void PrintTo(const Kernel& kernel, std::ostream* out) { *out << kernel.name; }

class ForcedKernel : public ::testing::TestWithParam<Kernel> {
protected:
    void SetUp() override {
        if (!GetParam().runsHere()) {
            GTEST_SKIP() << "the " << GetParam().name << " kernel is not on this processor";
        }
        useKernel(GetParam().kind);
    }
    void TearDown() override { useKernel(bestKernel()); }
};

inline std::string kernelTestName(const ::testing::TestParamInfo<Kernel>& info) {
    return info.param.name;
}

}  // namespace tovrik

#define TOVRIK_FOR_EACH_KERNEL(Fixture) \
    INSTANTIATE_TEST_SUITE_P(Kernels, Fixture, ::testing::ValuesIn(builtKernels().begin(), builtKernels().end()), kernelTestName)
