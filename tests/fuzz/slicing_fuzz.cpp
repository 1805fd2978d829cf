// Feeds the converter a recorder file in slices the fuzzer chooses, and
// checks that the slicing changes nothing: the events, the percentages and
// the WAV bytes are those of the whole file given at once, and those of the
// recorder's own frame-by-frame reading. The fuzzer's bytes:
//
//   byte 0     bit 0: the file has FF/REV blocks; bit 1: the end comes as
//              an empty slice with no data after the last bytes; bit 2: the
//              run starts bytes 1-2 frames short of the WAV's limit
//   bytes 1-2  frames to the limit, little-endian
//   byte 3     how many slice sizes follow, less one (0-15)
//   then       the slice sizes, two bytes each, little-endian, repeated to
//              the end of the file (0: an empty slice)
//   the rest   the recorder file
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "convert/converter.h"
#include "tests/recorder_reading.h"

namespace {

using tovrik::ConverterEvent;
using tovrik::ConverterInput;
using Bytes = std::vector<uint8_t>;

void require(bool holds) {
    if (!holds) std::abort();
}

struct Plan {
    bool blocks = false;
    bool endByEmptySlice = false;
    uint64_t framesToLimit = tovrik::kMaxWavFrames;
    std::vector<size_t> slices;
    Bytes file;
};

bool readPlan(const uint8_t* data, size_t size, Plan& plan) {
    if (size < 4) return false;
    plan.blocks = data[0] & 1;
    plan.endByEmptySlice = data[0] & 2;
    if (data[0] & 4) plan.framesToLimit = data[1] | (data[2] << 8);
    size_t count = (data[3] & 15) + 1;
    if (size < 4 + 2 * count) return false;
    bool anyBytes = false;
    for (size_t i = 0; i < count; ++i) {
        plan.slices.push_back(data[4 + 2 * i] | (data[5 + 2 * i] << 8));
        anyBytes = anyBytes || plan.slices.back() > 0;
    }
    if (!anyBytes) return false;  // only empty slices would never end
    plan.file.assign(data + 4 + 2 * count, data + size);
    return true;
}

// Everything a caller sees of a run, in order.
struct Seen {
    std::vector<std::pair<ConverterEvent, uint64_t>> events;  // each with the value it makes known
    Bytes samples;                 // as handed out, in file order
    ConverterEvent end = ConverterEvent::NeedInput;
    uint64_t framesDecoded = 0;
};

ConverterInput nextSlice(const Plan& plan, const std::vector<size_t>& slices, size_t& at, size_t& slice,
                         bool endByEmptySlice) {
    size_t size = std::min(slices[slice++ % slices.size()], plan.file.size() - at);
    const uint8_t* data = plan.file.data() + at;
    at += size;
    if (!endByEmptySlice) return ConverterInput{data, size, 0, at == plan.file.size()};
    if (size == 0 && at == plan.file.size()) return ConverterInput{nullptr, 0, 0, true};
    return ConverterInput{data, size, 0, false};
}

Seen convert(const Plan& plan, const std::vector<size_t>& slices, bool endByEmptySlice) {
    static tovrik::Converter c;
    tovrik::startConverterNearLimit(c, plan.file.size(), plan.blocks ? tovrik::kFfRevInterval : 0,
                                    plan.framesToLimit);
    Seen seen;
    ConverterInput input;
    size_t at = 0, slice = 0;
    for (;;) {
        ConverterEvent event = tovrik::convertSome(c, input);
        require(input.position <= input.size);
        switch (event) {
            case ConverterEvent::NeedInput:  // when input is asked for is the slicing's business
                require(input.position == input.size && !input.last);
                input = nextSlice(plan, slices, at, slice, endByEmptySlice);
                break;
            case ConverterEvent::HeaderRead:
                seen.events.emplace_back(event, static_cast<uint64_t>(tovrik::codeWidth(c)));
                break;
            case ConverterEvent::Progress:
                seen.events.emplace_back(event, tovrik::progressShown(c));
                break;
            case ConverterEvent::SamplesReady:
            case ConverterEvent::Finished:
                seen.events.emplace_back(event, tovrik::wavSampleCount(c));
                seen.samples.insert(seen.samples.end(), tovrik::wavSamples(c),
                                    tovrik::wavSamples(c) + tovrik::wavSampleCount(c));
                if (event == ConverterEvent::SamplesReady) break;
                [[fallthrough]];
            case ConverterEvent::UnknownFormat:
            case ConverterEvent::TooLong:
                if (event != ConverterEvent::Finished) seen.events.emplace_back(event, 0);
                require(tovrik::convertSome(c, input) == event);  // an ended run stays ended
                require(tovrik::hasFinished(c) == (event == ConverterEvent::Finished));
                require(tovrik::wasRefused(c) == (event == ConverterEvent::UnknownFormat));
                require(tovrik::wasStopped(c) == (event == ConverterEvent::TooLong));
                seen.end = event;
                seen.framesDecoded = tovrik::framesDecoded(c);
                return seen;
        }
    }
}

bool startsWith(const Bytes& whole, const Bytes& start) {
    return start.size() <= whole.size() && std::equal(start.begin(), start.end(), whole.begin());
}

// What the recorder's own reading gives, held to the limit.
void checkAgainstTheRecorder(const Plan& plan, const Seen& seen) {
    int width = plan.file.empty() ? 0 : static_cast<int8_t>(plan.file[0]);
    if (!tovrik::isValidCodeWidth(width)) {
        require(seen.end == ConverterEvent::UnknownFormat && seen.samples.empty());
        return;
    }
    tovrik::test::RecorderReading reading = tovrik::test::readTheRecordersWay(plan.file, width, plan.blocks);
    Bytes samples;
    for (int16_t s : reading.samples) {
        samples.push_back(static_cast<uint8_t>(s & 0xFF));
        samples.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF));
    }
    std::vector<uint64_t> percentages;
    for (const auto& [event, value] : seen.events) {
        if (event == ConverterEvent::Progress) percentages.push_back(value);
    }
    uint64_t frames = reading.samples.size() / tovrik::kSamplesPerFrame;
    uint64_t start = tovrik::kMaxWavFrames - std::min(plan.framesToLimit, tovrik::kMaxWavFrames);
    if (frames <= plan.framesToLimit) {
        require(seen.end == ConverterEvent::Finished);
        require(seen.samples == samples && percentages == reading.percentages);
        require(seen.framesDecoded == start + frames);
    } else {
        require(seen.end == ConverterEvent::TooLong);
        require(seen.framesDecoded == tovrik::kMaxWavFrames);
        require(seen.samples.size() <= plan.framesToLimit * tovrik::kBytesPerFrame);
        require(startsWith(samples, seen.samples));
        require(percentages.size() <= reading.percentages.size() &&
                std::equal(percentages.begin(), percentages.end(), reading.percentages.begin()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Plan plan;
    if (!readPlan(data, size, plan)) return 0;
    Seen sliced = convert(plan, plan.slices, plan.endByEmptySlice);
    Seen whole = convert(plan, {plan.file.size()}, false);
    require(sliced.events == whole.events && sliced.samples == whole.samples && sliced.end == whole.end &&
            sliced.framesDecoded == whole.framesDecoded);
    checkAgainstTheRecorder(plan, whole);
    return 0;
}
