#!/usr/bin/env bash
# Times whole conversions of a 32 MiB 4-bit recorder file (random frames):
# Tovrik, ffmpeg's IMA decoder on the same frames, and the copy floor (read
# the input, write as many bytes as the WAV holds into a new file, sync it,
# rename it over the output: the file-system work Tovrik does), interleaved
# five times. Every round replaces the previous round's output. Prints
# median ratios and times, Tovrik's peak RSS, and the 3- and 5-bit cost per
# output byte against the 4-bit one.
#   bash bench/compare.sh            (needs ffmpeg and /usr/bin/time)
# Tovrik runs the kernel TOVRIK_KERNEL names, if set, as the command line
# always does: TOVRIK_KERNEL=avx2 bash bench/compare.sh times the AVX2
# kernel's whole runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTOVRIK_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target Tovrik copy_floor >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rounds=5
size=$((32 * 1024 * 1024))

make_input() {  # width file
  { printf "\\x$(printf %02x "$1")"; head -c 511 /dev/zero; head -c "$size" /dev/urandom; } >"$2"
}

seconds() {  # command... -> wall seconds
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.6f\n", ns / 1e9 }'
}

ratio() { awk "BEGIN { printf \"%.2f\", ($1) / ($2) }"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

tovrik() { "$build/Tovrik" "$1" "$work/out.wav"; }
ffmpeg_run() {
  ffmpeg -v error -y -f u8 -ar 8000 -ac 1 -c:a adpcm_ima_ssi -i "$work/frames.raw" -f s16le "$work/ffmpeg.raw"
}
floor_run() { "$build/copy_floor" "$1" "$work/floor.wav" "$2"; }

make_input 4 "$work/in4.rk"
tail -c +513 "$work/in4.rk" >"$work/frames.raw"
wav_bytes=$((44 + size * 4))

echo "Tovrik's kernel: ${TOVRIK_KERNEL:-the fastest this processor runs}"
tovrik "$work/in4.rk" >/dev/null || { echo "Tovrik refused to run (TOVRIK_KERNEL?)" >&2; exit 1; }
ffmpeg_run
if cmp -s <(tail -c +45 "$work/out.wav") "$work/ffmpeg.raw"; then
  echo "ffmpeg's samples equal Tovrik's, byte for byte ($((size * 4)) bytes)"
else
  echo "ffmpeg's samples differ from Tovrik's: the comparison would be meaningless" >&2
  exit 1
fi

: >"$work/t" && : >"$work/f" && : >"$work/c"
for _ in $(seq "$rounds"); do
  seconds tovrik "$work/in4.rk" >>"$work/t"
  seconds ffmpeg_run >>"$work/f"
  seconds floor_run "$work/in4.rk" "$wav_bytes" >>"$work/c"
done
t4=$(median <"$work/t")
ff=$(median <"$work/f")
floor=$(median <"$work/c")
rss=$(/usr/bin/time -f %M "$build/Tovrik" "$work/in4.rk" "$work/out.wav" 2>&1 >/dev/null | tail -1)

per_byte() {  # width -> median seconds per output byte, relative to 4-bit
  local w=$1 frames
  make_input "$w" "$work/in$w.rk"
  frames=$((size / w))
  : >"$work/w"
  for _ in $(seq "$rounds"); do seconds tovrik "$work/in$w.rk" >>"$work/w"; done
  ratio "$(median <"$work/w") * $((size / 4))" "$t4 * $frames"
}

printf '\n| Measure (median of %d interleaved runs) | Value |\n|---|---|\n' "$rounds"
printf '| Tovrik / ffmpeg, 32 MiB 4-bit | %s |\n' "$(ratio "$t4" "$ff")"
printf '| Tovrik / copy floor | %s |\n' "$(ratio "$t4" "$floor")"
printf '| Tovrik, ffmpeg, copy floor (seconds) | %.3f, %.3f, %.3f |\n' "$t4" "$ff" "$floor"
printf '| Tovrik peak RSS | %d KiB |\n' "$rss"
printf '| 3-bit cost per output byte / 4-bit | %s |\n' "$(per_byte 3)"
printf '| 5-bit cost per output byte / 4-bit | %s |\n' "$(per_byte 5)"
