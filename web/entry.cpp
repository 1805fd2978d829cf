// The page's way into the converter: the same streaming core the command
// line runs, fed by the worker with slices of the File the page reads, and
// drained of the WAV's samples block by block. One conversion at a time;
// every buffer is static, so the module's memory never grows and its stack
// holds nothing large.
#include <cstdint>

#include "adpcm/adpcm.h"
#include "app/console.h"
#include "convert/converter.h"
#include "convert/ffrev.h"

namespace {

constexpr int kInputCapacity = 1024 * 1024;
constexpr size_t kWarmUpFrames = 4096;

tovrik::Converter converter;
tovrik::ConverterInput input;
uint8_t inputArea[kInputCapacity];
uint8_t wavHeader[tovrik::kWavHeaderSize];
tovrik::NameReading nameReading = tovrik::NameReading::FfRevBlocks;

// What the worker is told, written once: the enum's numbers are what
// tovrikStep returns, and tovrikEventNames hands the worker their names in
// the same order, so the two can never drift apart.
#define TOVRIK_PAGE_EVENTS(X) \
    X(NeedInput)              \
    X(HeaderRead)             \
    X(Progress)               \
    X(SamplesReady)           \
    X(Finished)               \
    X(UnknownFormat)          \
    X(TooLong)

#define TOVRIK_AS_ENUM(name) k##name,
enum PageEvent { TOVRIK_PAGE_EVENTS(TOVRIK_AS_ENUM) };
#undef TOVRIK_AS_ENUM

#define TOVRIK_AS_NAME(name) #name " "
constexpr char kPageEventNames[] = TOVRIK_PAGE_EVENTS(TOVRIK_AS_NAME);
#undef TOVRIK_AS_NAME

PageEvent pageEvent(tovrik::ConverterEvent event) {
    using tovrik::ConverterEvent;
    switch (event) {
        case ConverterEvent::NeedInput: return kNeedInput;
        case ConverterEvent::HeaderRead: return kHeaderRead;
        case ConverterEvent::Progress: return kProgress;
        case ConverterEvent::SamplesReady: return kSamplesReady;
        case ConverterEvent::Finished: return kFinished;
        case ConverterEvent::UnknownFormat: return kUnknownFormat;
        case ConverterEvent::TooLong: return kTooLong;
    }
    return kUnknownFormat;
}

}  // namespace

extern "C" {

// name: the recording's own file name, which the FF/REV rule reads.
void tovrikStart(const char* name, double inputSize) {
    nameReading = tovrik::readingByName(name);
    tovrik::startConverter(converter, static_cast<uint64_t>(inputSize), tovrik::detectFfRevBlocks(name));
    input = tovrik::ConverterInput{};
}

uint8_t* tovrikInputArea() { return inputArea; }
int tovrikInputCapacity() { return kInputCapacity; }

// Takes the size bytes just copied into the input area; last with the
// file's final bytes.
void tovrikFeed(int size, int last) {
    input = tovrik::ConverterInput{inputArea, static_cast<size_t>(size), 0, last != 0};
}

int tovrikStep() {
    tovrik::ConverterEvent event = tovrik::convertSome(converter, input);
    if (event == tovrik::ConverterEvent::Finished) tovrik::fillWavHeader(wavHeader, tovrik::framesDecoded(converter));
    return pageEvent(event);
}

int tovrikCodeWidth() { return tovrik::codeWidth(converter); }
// How the name rule read the file, and why (NameReading's numbers).
int tovrikNameReading() { return static_cast<int>(nameReading); }
int tovrikPercent() { return static_cast<int>(tovrik::progressShown(converter)); }
const uint8_t* tovrikSamples() { return tovrik::wavSamples(converter); }
int tovrikSamplesSize() { return static_cast<int>(tovrik::wavSampleCount(converter)); }
const uint8_t* tovrikWavHeader() { return wavHeader; }

// Decodes 4096 frames of silence at every width. The worker calls it again
// and again while the page waits for a first file, so the engine has
// compiled the decoder's kernel at its best before a recording arrives:
// engines start a module in a baseline tier and move a function to their
// optimizing compiler only after counting its calls and loops, on a
// compiler thread of low priority (docs/performance.md, "WebKit and the
// SIMD128 kernel", has what was measured; bench/wasm_first_slices.cpp
// measures it).
void tovrikWarmUp() {
    static const uint8_t silence[kWarmUpFrames * 5] = {};
    static int16_t samples[kWarmUpFrames * tovrik::kSamplesPerFrame];
    for (int width = 3; width <= 5; ++width) {
        tovrik::AdpcmState state;
        tovrik::decodeFrames(width, silence, kWarmUpFrames, samples, state);
    }
}

// "NeedInput HeaderRead ...": the events' names, by number.
const char* tovrikEventNames() { return kPageEventNames; }

// The command line's own words for the way the run ended.
const char* tovrikMessage() {
    if (tovrik::wasStopped(converter)) return tovrik::kTooLongError;
    if (tovrik::wasRefused(converter)) return tovrik::kUnknownFormat;
    return "";
}

}  // extern "C"
