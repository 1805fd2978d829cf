// The page's way into the converter: exactly the command line's run, with
// the input's own name and an output path the worker provides.
#include <cstdio>

#include "app/run.h"

extern "C" int tovrikConvert(const char* inputName, const char* outputPath) {
    const char* const argv[] = {"Tovrik", inputName, outputPath, nullptr};
    int status = tovrik::runTovrik(3, argv);
    // Messages without a line break still wait in the buffer; the worker
    // reads them as soon as this returns.
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}
