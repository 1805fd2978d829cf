// A known signal, encoded by the test encoder into a recorder file of each
// width and converted in-process, must come back close to what went in.
#include <gtest/gtest.h>

#include <cmath>

#include "app/run.h"
#include "tests/support.h"
#include "tools/encoder.h"

namespace tovrik::test {
namespace {

double snrDb(const std::vector<int16_t>& signal, const Bytes& wav) {
    double power = 0, noise = 0;
    for (size_t i = 0; i < signal.size(); ++i) {
        int16_t decoded = static_cast<int16_t>(wav[44 + 2 * i] | (wav[45 + 2 * i] << 8));
        double wanted = signal[i];
        power += wanted * wanted;
        noise += (wanted - decoded) * (wanted - decoded);
    }
    return 10 * std::log10(power / noise);
}

int convertInProcess(const std::string& input, const std::string& output) {
    const char* argv[] = {"Tovrik", input.c_str(), output.c_str()};
    ::testing::internal::CaptureStdout();
    int status = runTovrik(3, argv);
    ::testing::internal::GetCapturedStdout();
    return status;
}

TEST(RoundTrip, SignalSurvivesEveryWidth) {
    // Measured: 3-bit 19.5 dB, 4-bit 25.2 dB, 5-bit 29.1 dB; the run is
    // deterministic, so the bounds sit just below. A wrong nibble order or
    // bit layout gives noise (about -15 dB); rounding the difference as a
    // product drifts the predictor (4-bit 24.3 dB, 5-bit 28.8 dB) and also
    // breaks the sample-for-sample match with the encoder's own decoding.
    const struct {
        int width;
        double minSnr;
    } cases[] = {{3, 19.2}, {4, 24.9}, {5, 28.95}};
    std::vector<int16_t> signal = testSignal(3 * 8000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        TempDir dir;
        std::vector<int16_t> encoderView;
        writeFile(dir.path("in.rk"), recorderFile(c.width, encodeFrames(c.width, signal, &encoderView)));
        ASSERT_EQ(convertInProcess(dir.path("in.rk"), dir.path("out.wav")), 0);
        Bytes wav = readFile(dir.path("out.wav"));
        ASSERT_EQ(wav.size(), 44 + 2 * signal.size());
        EXPECT_TRUE(wav == wavFile(encoderView));
        double snr = snrDb(signal, wav);
        std::printf("round trip, %d-bit: SNR %.1f dB\n", c.width, snr);
        EXPECT_GT(snr, c.minSnr);
    }
}

}  // namespace
}  // namespace tovrik::test
