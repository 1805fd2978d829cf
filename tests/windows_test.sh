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

# wine turns Unix file names into Windows ones by the locale's character
# set; in a bare environment (no LANG) that is ASCII, and every name in
# another script would be lost on the Linux side, not in Tovrik.exe.
export LC_ALL=C.UTF-8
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

# A console of its own: under wine, a terminal of its own makes the console
# list hold Tovrik alone, as a double-click does on Windows. Tovrik must say
# why it waits and wait for Enter, then end with its usual status.
own_console() {  # seconds-before-enter -> prints the screen without escapes
  { (sleep "$1"; printf '\r') | timeout 20 script -qec "wine '$exe'" /dev/null || true; } |
    sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g' | tr -d ' \r'  # wine draws blanks as cursor moves
}
screen=$(own_console 3)
grep -q 'PressEntertoclosethiswindow' <<<"$screen" || { echo "no wait in a console of its own" >&2; exit 1; }
if (sleep 30 | timeout 5 script -qec "wine '$exe'" /dev/null >/dev/null); then
  echo "Tovrik.exe ended without waiting for Enter in a console of its own" >&2
  exit 1
fi
# Redirected, it never waits: the output above matched the Linux build's.
# Nor in a console it shares with a shell (cmd, as a user types it), nor in
# a console of its own when its output goes to a file: Enter never comes
# there, so a wait would hang until the timeout (status 124).
never_waits() {  # what -> runs the command line given after it in a terminal of its own
  local what=$1 status=0
  shift
  timeout 8 script -qec "$*" /dev/null < <(sleep 12) >/dev/null || status=$?
  if [ "$status" -eq 124 ]; then
    echo "Tovrik.exe waited for Enter $what" >&2
    exit 1
  fi
}
never_waits "under cmd, in a console it shares" "wine cmd /c '$exe'"
never_waits "with its output redirected to a file" "wine '$exe' >/dev/null"

# The decoder's kernels under the Windows ABI: the decoder fuzz target,
# replayed over its corpus, forces each kernel the processor supports in
# turn (AVX-512 included where the CPU check finds it) against the reference.
# It links the Windows build's own decoder library, each kernel built with
# its flags.
replay=$PWD/build-windows/decoder_replay.exe
x86_64-w64-mingw32-g++ -std=c++17 -O2 -static -I. -Ibuild-windows/generated tests/fuzz/decoder_fuzz.cpp tests/fuzz/replay_main.cpp \
  build-windows/libtovrik_adpcm.a -o "$replay"
wine "$replay" tests/fuzz/corpus/decoder

TOVRIK_TEST_WRAPPER=wine TOVRIK_TEST_BINARY=$exe "$build/tests/tovrik_tests" \
  --gtest_filter='Cli.*:FfRev.*:Progress.*:RecordingGuard.*:-Cli.EveryWriteFailureIsReported:Cli.UnusableFilesAreReportedWithTheSystemsReason' \
  --gtest_brief=1

# Replacing the output: a finished conversion takes the old file's place,
# a failed or interrupted one leaves it as it was and no partial file.
work=$(mktemp -d)
old=$work/old.wav
printf 'old wav' >"$old"
{ printf '\x04'; head -c 511 /dev/zero; head -c 8000000 /dev/urandom; } >"$work/long.rk"
"$build/Tovrik" samples/demo.rk "$work/linux.wav" >/dev/null
no_partial() { ! ls -A "$work" | grep -q 'tovrik-partial'; }
cp "$old" "$work/out.wav"
wine "$exe" samples/demo.rk "$work/out.wav" >/dev/null
cmp "$work/linux.wav" "$work/out.wav"
no_partial
cp "$old" "$work/out.wav"
# A file-size limit makes a write fail (EFBIG, the signal ignored).
if (trap '' XFSZ; ulimit -f 100; wine "$exe" "$work/long.rk" "$work/out.wav" >/dev/null 2>"$work/err"); then
  echo "windows: a write past the file-size limit passed as success" >&2
  exit 1
fi
grep -q '^Write Error!!: ' "$work/err"
cmp "$old" "$work/out.wav"
no_partial
# Ctrl-C (wine turns SIGINT into the console event) once the partial file
# exists: the partial file goes, and the output is the old file or, when the
# event comes after the WAV was moved into place, the complete one.
cp "$old" "$work/out.wav"
wine "$exe" "$work/long.rk" "$work/out.wav" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 500); do ls -A "$work" | grep -q 'tovrik-partial' && break; sleep 0.01; done
kill -INT "$pid" 2>/dev/null || true  # a run that has ended already is judged below
status=0
wait "$pid" || status=$?
no_partial
"$build/Tovrik" "$work/long.rk" "$work/linux-long.wav" >/dev/null
if ! cmp -s "$old" "$work/out.wav" && ! cmp -s "$work/linux-long.wav" "$work/out.wav"; then
  echo "windows: after Ctrl-C the output is neither the old file nor the complete one" >&2
  exit 1
fi
if [ "$status" -eq 0 ] && ! cmp -s "$work/linux-long.wav" "$work/out.wav"; then
  echo "windows: a run that ended well left no complete WAV" >&2
  exit 1
fi

# Windows' own refusals and failures, each leaving the output as it was and
# no partial file: a read-only output (wine shows a file without write
# permission as read-only), a full disk (a small file system mounted for
# it), a folder that does not exist. The output named by another name of
# the input (a hard link: the same volume and file index) is refused in
# Cli.RefusesToWriteOverItsInput above. wine cannot show a reparse point
# as the output: wine 8 reports no symbolic link as one, and its
# CreateSymbolicLink makes none, so a link there is replaced like a file.
windows_path() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }
refused() {  # input output expected-stderr-pattern
  local status=0
  wine "$exe" "$1" "$2" >/dev/null 2>"$work/err" || status=$?
  if [ "$status" -ne 1 ] || ! grep -qxE "$3" "$work/err"; then
    echo "windows: $2: status $status, \"$(cat "$work/err")\"; expected status 1 and \"$3\"" >&2
    exit 1
  fi
}
cp "$old" "$work/readonly.wav"
chmod a-w "$work/readonly.wav"
refused samples/demo.rk "$work/readonly.wav" "output file $work/readonly.wav: Permission denied"
cmp "$old" "$work/readonly.wav"
no_partial
refused samples/demo.rk "$(windows_path "$work/no/such/folder.wav")" \
  "output file Z:.*\\\\no\\\\such\\\\folder\\.wav: No such file or directory"
if [ -e "$work/no" ]; then
  echo "windows: a folder was made for an output in a missing one" >&2
  exit 1
fi
small=$work/small
mkdir "$small"
if mount -t tmpfs -o size=256k tovrik-full "$small" 2>/dev/null; then
  cp "$old" "$small/out.wav"
  # Windows says "No space left on device"; wine's C library takes the
  # short write for an invalid argument.
  full_status=0
  wine "$exe" "$work/long.rk" "$small/out.wav" >/dev/null 2>"$work/err" || full_status=$?
  left=$(ls -A "$small")
  kept=$(cmp -s "$old" "$small/out.wav" && echo yes || echo no)
  umount "$small"
  if [ "$full_status" -ne 1 ] || ! grep -qE '^Write Error!!: (No space left on device|Invalid argument)$' "$work/err" ||
    [ "$left" != out.wav ] || [ "$kept" != yes ]; then
    echo "windows: a full disk: status $full_status, \"$(cat "$work/err")\", left $left, old output kept: $kept" >&2
    exit 1
  fi
  full_disk="a full disk"
else
  full_disk="(no small file system could be mounted here: the full disk not tried)"
fi
rm -rf "$work"
echo "windows: refuses a read-only output; $full_disk and a missing folder fail (status 1) leaving the output intact"
echo "windows: replaces an existing output; a failed run (status 1) leaves it intact; Ctrl-C (status $status) leaves the old or the complete file, no partial"
echo "windows: Tovrik.exe under wine: same WAV and console bytes as the Linux build; waits for Enter only in a console of its own; decoder kernels match the reference; command-line tests passed"
