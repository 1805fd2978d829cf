#!/usr/bin/env bash
# Cross-compiles Tovrik.exe with mingw-w64 and runs the command-line tests
# against it under wine, from the Linux test binary in BUILD_DIR. Left out
# there: the tests built on POSIX-only means (file-size limits, /dev/full,
# a directory opened as a file) and the fault shim.
#   bash tests/windows_test.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DTOVRIK_TESTS=OFF >/dev/null
cmake --build build-windows --target Tovrik -j"$(nproc)" >/dev/null
exe=$PWD/build-windows/Tovrik.exe
if x86_64-w64-mingw32-objdump -p "$exe" | grep -iE 'DLL Name: (libstdc|libgcc|libwinpthread)'; then
  echo "Tovrik.exe needs MinGW runtime DLLs; it must run alone" >&2
  exit 1
fi

export WINEPREFIX WINEDEBUG=-all
WINEPREFIX=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
wineserver -p  # one server, kept for all the runs below
wineboot -i >/dev/null 2>&1 || true

work=$(mktemp -d)
"$build/Tovrik" samples/demo.rk "$work/linux.wav" >"$work/linux.out"
wine "$exe" samples/demo.rk "$work/windows.wav" >"$work/windows.out"
cmp "$work/linux.wav" "$work/windows.wav"
cmp "$work/linux.out" "$work/windows.out"
rm -rf "$work"

# The decoder's kernels under the Windows ABI: the decoder fuzz target,
# replayed over its corpus, forces each kernel the processor supports in
# turn (AVX-512 included where the CPU check finds it) against the reference.
replay=$PWD/build-windows/decoder_replay.exe
x86_64-w64-mingw32-g++ -std=c++17 -O2 -static -I. tests/fuzz/decoder_fuzz.cpp tests/fuzz/replay_main.cpp \
  adpcm/decode.cpp adpcm/decode_avx512.cpp adpcm/cpu_features.cpp adpcm/reference.cpp -o "$replay"
wine "$replay" tests/fuzz/corpus/decoder

TOVRIK_TEST_WRAPPER=wine TOVRIK_TEST_BINARY=$exe "$build/tests/tovrik_tests" \
  --gtest_filter='Cli.*:FfRev.*:Progress.*:-Cli.EveryWriteFailureIsReported:Cli.UnusableFilesAreReportedWithTheSystemsReason' \
  --gtest_brief=1
echo "windows: Tovrik.exe under wine: same WAV and console bytes as the Linux build; decoder kernels match the reference; command-line tests passed"
