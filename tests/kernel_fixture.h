// Runs a test once for each decoder kernel, forced in turn. A kernel that
// is not in this build or not on this processor is reported as skipped,
// never as passed.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "adpcm/kernels.h"

namespace tovrik {

inline void PrintTo(DecoderKernel kernel, std::ostream* out) { *out << kernelName(kernel); }

class ForcedKernel : public ::testing::TestWithParam<DecoderKernel> {
protected:
    void SetUp() override {
        if (!kernelSupported(GetParam())) {
            GTEST_SKIP() << "the " << kernelName(GetParam()) << " kernel is not in this build or not on this processor";
        }
        useKernel(GetParam());
    }
    void TearDown() override { useKernel(bestKernel()); }
};

inline std::string kernelTestName(const ::testing::TestParamInfo<DecoderKernel>& info) {
    return kernelName(info.param);
}

}  // namespace tovrik

#define TOVRIK_FOR_EACH_KERNEL(Fixture) \
    INSTANTIATE_TEST_SUITE_P(Kernels, Fixture, ::testing::ValuesIn(kDecoderKernels), kernelTestName)
