#!/usr/bin/env bash
# Builds Tovrik and its whole suite for other machines with Debian's cross
# compilers, runs the suite there, then converts one set of recordings with
# the x86-64 build in BUILD_DIR and with each other build and compares every
# WAV file, standard output, standard error and exit status, byte for byte.
#   aarch64 (64-bit ARM), armhf (32-bit ARM) and s390x (big-endian) run
#   under qemu-user-static; i686 (32-bit x86) through its own loader,
#   natively where the kernel runs 32-bit x86 programs, else under
#   qemu-i386-static (cmake/i686-linux-gnu.cmake checks which). Each build's
#   toolchain file chooses how it runs; this script asks the build.
# The 4 GiB tests are left out. Emulated times say nothing about real
# hardware: nothing is measured here but equality.
#   bash tests/cross_test.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "$1" && pwd)
jobs=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

targets=(aarch64-linux-gnu arm-linux-gnueabihf s390x-linux-gnu i686-linux-gnu)

# Each case: the status it ends with, "|", the arguments. The recordings:
# every width, plain and with FF/REV blocks, a short last
# frame, the sample, a lone width byte; then the refusals: no arguments, a
# missing input, an empty file, an unknown width, the input as output, a
# recording as output, a missing folder.
inputs=$work/inputs
mkdir "$inputs"
recorder() {  # width-byte data-bytes name
  { printf "\\x$(printf %02x "$1")"; head -c 511 /dev/zero; head -c "$2" /dev/urandom; } >"$inputs/$3"
}
cases=()
for width in 3 4 5; do
  "$build/tovrik_encode" "$width" 2 "$inputs/signal$width.rk"
  cp "$inputs/signal$width.rk" "$inputs/signal$width.vrx"
  recorder "$width" $((3 * 12288 + 700 + width)) "random$width.rk"
  cp "$inputs/random$width.rk" "$inputs/random$width.vrx"
  recorder "$width" $((width * 40 + 2)) "short$width.rk"
  cases+=("0|signal$width.rk signal$width-rk.wav" "0|signal$width.vrx signal$width-vrx.wav"
    "0|random$width.rk random$width-rk.wav" "0|random$width.vrx random$width-vrx.wav"
    "0|short$width.rk short$width.wav")
done
cp samples/demo.rk "$inputs/demo.rk"
: >"$inputs/empty.rk"
printf '\x04' >"$inputs/lone.rk"
recorder 6 64 width6.rk
cases+=("0|demo.rk demo.wav" "0|lone.rk lone.wav" "1|" "1|missing.rk missing.wav" "1|empty.rk empty.wav"
  "1|width6.rk width6.wav" "1|demo.rk demo.rk" "1|random3.rk random4.rk" "1|demo.rk no/such/folder.wav")

convert_all() {  # name runner-words...
  local folder=$work/$1
  shift
  cp -r "$inputs" "$folder"
  local n=0 c
  for c in "${cases[@]}"; do
    n=$((n + 1))
    local status=0
    # shellcheck disable=SC2086 # a case is its words
    (cd "$folder" && "$@" ${c#*|} >"case$n.out" 2>"case$n.err") || status=$?
    echo "$status" >"$folder/case$n.status"
  done
}

convert_all x86-64 "$build/Tovrik"
# The reference itself: each case ends with the status it is written with.
for n in $(seq ${#cases[@]}); do
  if [ "$(cat "$work/x86-64/case$n.status")" != "${cases[n - 1]%%|*}" ]; then
    echo "x86-64 build, case '${cases[n - 1]}': status $(cat "$work/x86-64/case$n.status")" >&2
    exit 1
  fi
done
summary=()
for triple in "${targets[@]}"; do
  dir=build-$triple
  start=$SECONDS
  cmake --no-warn-unused-cli -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="cmake/$triple.cmake" -DTOVRIK_WERROR=ON \
    -DTOVRIK_LARGE_TESTS=OFF >/dev/null
  cmake --build "$dir" -j"$jobs" >/dev/null
  runner=$(sed -n 's/^TOVRIK_EMULATOR:INTERNAL=//p' "$dir/CMakeCache.txt" | tr ';' ' ')
  read -ra words <<<"$runner"
  probe=0
  "${words[@]}" "$dir/Tovrik" >/dev/null 2>"$work/probe.err" || probe=$?
  if [ "$probe" -ne 1 ]; then  # 1 is the usage line's status
    summary+=("$triple: built; not run: this machine cannot start it through '$runner' ($(head -n 1 "$work/probe.err"))")
    continue
  fi
  log=$dir/ctest.log
  if ! ctest --test-dir "$dir" -j"$jobs" --output-on-failure --no-tests=error >"$log" 2>&1; then
    tail -n 80 "$log"
    echo "$triple: the suite failed (log: $log)" >&2
    exit 1
  fi
  convert_all "$triple" "${words[@]}" "$PWD/$dir/Tovrik"
  if ! diff -r "$work/x86-64" "$work/$triple"; then
    echo "$triple: output differs from the x86-64 build's" >&2
    exit 1
  fi
  tests=$(grep -oE 'tests passed, 0 tests failed out of [0-9]+' "$log" | grep -oE '[0-9]+$')
  skipped=$(grep -c '(Skipped)$' "$log" || true)
  summary+=("$triple: $((tests - skipped)) passed, $skipped skipped (x86 kernels), ${#cases[@]} conversions equal, $((SECONDS - start)) s, run by '$runner'")
done
printf '%s\n' "${summary[@]}"
