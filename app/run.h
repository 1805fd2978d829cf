#pragma once

namespace tovrik {

// One whole conversion, from the banner to the closing message, for the
// command line argv[0..argc). Returns the exit status: 0 when the WAV file
// is complete, 1 on any failure. Opens and closes everything it uses.
int runTovrik(int argc, const char* const* argv);

}  // namespace tovrik
