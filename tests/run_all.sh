#!/usr/bin/env bash
# Builds and runs every test:
#   1. the normal build and its whole suite, and an unoptimised build of
#      the decoder kernels checked for symbols beyond their entries;
#   2. the suite again under AddressSanitizer and UndefinedBehaviorSanitizer
#      (the decoder tests force each kernel the machine supports in turn:
#      portable, SSE2, AVX2, AVX-512);
#   3. the command-line tests with every run of Tovrik under valgrind;
#   4. each fuzz target for a bounded time (clang with libFuzzer): whole
#      runs, the converter fed in slices the fuzzer chooses, the decoder
#      kernels;
#   5. clang-tidy and cppcheck on Tovrik's own sources;
#   6. the Debian package and source tarball, converting the sample with the
#      packaged Tovrik (installed with dpkg -i in CI);
#   7. the Windows build, cross-compiled, with the command-line tests run
#      against it under wine;
#   8. the browser page, built with emscripten: the decoder's kernel tests
#      in WebAssembly under node, then the page in Chromium, Firefox and
#      WebKit, from file:// and http://: its WAV files and ZIP against the
#      command line's, its accessibility and that it makes no network
#      request; then in Chromium whole folders in and out and every
#      language; faults made on purpose in all three (a worker that dies or
#      traps, a file gone midway, a failed save): every file ends; then a
#      long recording chosen at once (a 1.1 GiB WAV, a 4.5 GiB ZIP64) and
#      one past 4 GiB of WAV, refused at the limit;
#   9. the suite built for other machines and run there: 64-bit ARM, 32-bit
#      ARM and big-endian s390x under qemu, 32-bit x86 natively (under qemu
#      where the kernel runs no 32-bit x86 programs); their WAV
#      files, messages and statuses against this build's;
#  10. the release (tools/release.sh) made into dist/ and checked: every
#      checksum; the .debs for amd64 (installed), arm64, armhf and i386
#      passing lintian and converting, each on its machine or under qemu;
#      the static x86_64, aarch64 and armv6 builds converting in an empty
#      root (armv6 on the Pi 1's ARM1176); every Linux binary hardened;
#      BUILDINFO true to the tools;
#      Tovrik.exe converting under wine; the page and Tovrik.exe the very
#      files tested above; the source tarball the commit's files and
#      building; then the release made again from a fresh clone elsewhere,
#      its build folders configured wrongly first, every file byte for byte
#      the same; the version rule on commits made there.
# Where the tools of steps 3-10 are missing, CI (CI=true) stops with an
# error naming the packages to install, so no step can drop out of CI
# unseen; elsewhere the step is skipped with a note.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${TOVRIK_FUZZ_SECONDS:-90}
skipped=()
passed=0
step_times=()
step_start=$SECONDS

# Counts a step that passed and notes its time (since the last step ended).
step_passed() {  # step
  passed=$((passed + 1))
  step_times+=("$1: $((SECONDS - step_start)) s")
  echo "run_all: $1 passed in $((SECONDS - step_start)) s"
  step_start=$SECONDS
}

missing() {  # step packages
  if [ "${CI:-}" = true ]; then
    echo "run_all: the $1 step cannot run: install $2" >&2
    exit 1
  fi
  skipped+=("$1 (needs $2)")
  step_start=$SECONDS
}

cmake -S . -B build -DTOVRIK_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure --no-tests=error
step_passed "build and suite"

# Unoptimised, the compiler keeps inline helpers as shared (weak) functions:
# the kernels' object files must still define nothing but their entries.
cmake -S . -B build-debug -DCMAKE_BUILD_TYPE=Debug -DTOVRIK_WERROR=ON >/dev/null
cmake --build build-debug -j"$jobs" --target tovrik_kernels
ctest --test-dir build-debug --output-on-failure --no-tests=error -R '^kernel_objects_define_only_their_entry$'
step_passed "unoptimised kernels"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRIK_SANITIZE=ON -DTOVRIK_WERROR=ON \
  -DTOVRIK_LARGE_TESTS=OFF
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize -j"$jobs" --output-on-failure --no-tests=error
step_passed "sanitizers"

if command -v valgrind >/dev/null; then
  # 99, not 1: status 1 is Tovrik's own answer to bad input.
  TOVRIK_TEST_WRAPPER="valgrind -q --vgdb=no --leak-check=full --error-exitcode=99" \
    ctest --test-dir build -j"$jobs" --output-on-failure -R '^(Cli|FfRev|Progress)\.'
  step_passed "valgrind"
else
  missing valgrind valgrind
fi

if command -v clang++ >/dev/null && ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRIK_FUZZ=ON
  cmake --build build-fuzz -j"$jobs"
  # The three targets run at once, each for fuzz_seconds: on two cores
  # that is the processor time three one-minute runs in a row would take,
  # in half the wall time.
  declare -A fuzzing=() logs=() corpora=()
  for target in convert slicing decoder; do
    corpora[$target]=$(mktemp -d)
    cp tests/fuzz/corpus/$target/* "${corpora[$target]}"/
    logs[$target]=$(mktemp)
    build-fuzz/${target}_fuzz "${corpora[$target]}" -max_len=16384 -max_total_time="$fuzz_seconds" \
      -print_final_stats=1 >"${logs[$target]}" 2>&1 &
    fuzzing[$target]=$!
  done
  for target in convert slicing decoder; do
    if ! wait "${fuzzing[$target]}"; then
      kill "${fuzzing[@]}" 2>/dev/null || true
      tail -n 60 "${logs[$target]}"
      echo "fuzz target $target found a failure" >&2
      exit 1
    fi
    echo "fuzz $target: $(grep -E '^stat::number_of_executed_units' "${logs[$target]}")"
    rm -rf "${logs[$target]}" "${corpora[$target]}"
  done
  step_passed "fuzzing"
else
  missing fuzzing "clang and libclang-rt-14-dev"
fi

sources=(adpcm/*.cpp wav/*.cpp convert/*.cpp app/*.cpp tools/*.cpp)
if command -v clang-tidy >/dev/null; then
  # Its count of warnings in system headers, which it does not show, is noise.
  clang-tidy -p build --quiet "${sources[@]}" 2> >(grep -v 'warnings generated' >&2)
  step_passed "clang-tidy"
else
  missing clang-tidy clang-tidy
fi
if command -v cppcheck >/dev/null; then
  # The tables' members are read inside function templates, which cppcheck
  # does not follow.
  cppcheck --enable=warning,style,performance,portability --error-exitcode=1 --inline-suppr --quiet \
    --std=c++17 -I . --suppress=unusedStructMember:adpcm/decode.cpp \
    --suppress=unusedStructMember:adpcm/frame_by_frame.h \
    --suppress=unusedStructMember:adpcm/segment_kernel.h adpcm wav convert app tools web
  step_passed "cppcheck"
else
  missing cppcheck cppcheck
fi

if command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
  bash tests/package_test.sh build
  step_passed "packaging"
else
  missing packaging dpkg-dev
fi

if command -v x86_64-w64-mingw32-g++ >/dev/null && command -v wine >/dev/null; then
  bash tests/windows_test.sh build
  tested_exe=$(sha256sum build-windows/Tovrik.exe | cut -d' ' -f1)
  step_passed "Windows build"
else
  missing "Windows build" "g++-mingw-w64-x86-64, wine and wine64"
fi

if command -v emcc >/dev/null && command -v npm >/dev/null && command -v chromium >/dev/null &&
  command -v chromedriver >/dev/null && /usr/bin/python3 -c 'import selenium' 2>/dev/null; then
  NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build-web -DTOVRIK_WERROR=ON >/dev/null
  cmake --build build-web -j"$jobs"
  # The decoder's kernel tests in WebAssembly, under node.
  ctest --test-dir build-web --output-on-failure --no-tests=error
  /usr/bin/python3 tests/browser_test.py build-web/tovrik.html build/Tovrik \
    build-web/web/npm/node_modules build-web/browser-test
  /usr/bin/python3 tests/browser_folders_languages_test.py build-web/tovrik.html build/Tovrik \
    build-web/web/npm/node_modules build-web/browser-test
  /usr/bin/python3 tests/browser_faults_test.py build-web/tovrik.html build/Tovrik build-web/web/npm/node_modules
  /usr/bin/python3 tests/browser_card_test.py build-web/tovrik.html build/Tovrik build-web/web/npm/node_modules
  /usr/bin/python3 tests/browser_long_test.py build-web/tovrik.html build/Tovrik
  tested_page=$(sha256sum build-web/tovrik.html | cut -d' ' -f1)
  step_passed "browser page"
  command -v firefox-esr >/dev/null || missing "the page in Firefox" firefox-esr
  command -v WebKitWebDriver >/dev/null && command -v Xvfb >/dev/null ||
    missing "the page in WebKit" "webkit2gtk-driver and xvfb"
else
  missing "browser page" "emscripten, npm, chromium, chromium-driver and python3-selenium"
fi

cross_tools=(aarch64-linux-gnu-g++ arm-linux-gnueabihf-g++ s390x-linux-gnu-g++ i686-linux-gnu-g++
  qemu-aarch64-static qemu-arm-static qemu-s390x-static)
cross_ready=$([ -f /usr/src/googletest/CMakeLists.txt ] && echo true || echo false)
for tool in "${cross_tools[@]}"; do command -v "$tool" >/dev/null || cross_ready=false; done
if $cross_ready; then
  cross_start=$SECONDS
  bash tests/cross_test.sh build
  echo "other machines: $((SECONDS - cross_start)) s"
  step_passed "other machines"
else
  missing "other machines" "g++-aarch64-linux-gnu, g++-arm-linux-gnueabihf, g++-s390x-linux-gnu, g++-i686-linux-gnu, qemu-user-static and libgtest-dev"
fi

# The release is made from the files the steps above tested, so it needs
# them all.
if [ -n "${tested_exe:-}" ] && [ -n "${tested_page:-}" ] && $cross_ready && command -v dpkg-shlibdeps >/dev/null &&
  command -v arm-linux-gnueabi-g++ >/dev/null && command -v lintian >/dev/null && command -v diffoscope >/dev/null; then
  start=$SECONDS
  bash tools/release.sh
  TOVRIK_TESTED_EXE_SHA256=$tested_exe TOVRIK_TESTED_PAGE_SHA256=$tested_page bash tests/release_test.sh build dist
  echo "release: made and checked in $((SECONDS - start)) s"
  step_passed "release"
else
  missing release "the packaging, Windows, browser and other machines steps' packages, g++-arm-linux-gnueabi, lintian and diffoscope-minimal"
fi

echo "step times:"
for t in "${step_times[@]+"${step_times[@]}"}"; do echo "  $t"; done
for s in "${skipped[@]+"${skipped[@]}"}"; do echo "skipped: $s"; done
# Any failing step stops the script, so every step that ran has passed.
echo "checks: $passed passed, 0 failed, ${#skipped[@]} skipped"
