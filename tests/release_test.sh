#!/usr/bin/env bash
# Checks a release made by tools/release.sh, against the tested build in
# BUILD_DIR (its Tovrik converts the sample for comparison):
#   - SHA256SUMS lists every other file of DIST, and every sum verifies;
#   - each file is named for the version in CMakeLists.txt;
#   - each .deb (amd64, arm64, armhf, i386) is that version for its
#     architecture, depends on no cross compiler's package, carries the MIT
#     licence as its copyright file, passes lintian with no error and no
#     warning, and its Tovrik converts the sample byte for byte (amd64 in
#     CI, as root, installed with dpkg -i and run from PATH; the others,
#     and amd64 elsewhere, unpacked and run as the cross builds are run:
#     under qemu, or i386 natively where the kernel can);
#   - each static tarball (x86_64, aarch64) holds Tovrik, Tovrik.1, LICENSE
#     and README, file(1) calls its Tovrik static, and it converts the
#     sample inside an otherwise empty root folder (as root; elsewhere in
#     place);
#   - the zip holds Tovrik.exe, README.txt and LICENSE.txt, and that
#     Tovrik.exe converts the sample under wine, byte for byte;
#   - tovrik.html names the version and the licence;
#   - the source tarball holds exactly the files of the commit checked
#     out, and builds a Tovrik that converts the sample;
#   - tovrik.html and Tovrik.exe are the files the browser and Windows
#     steps tested, when their sums are given (TOVRIK_TESTED_PAGE_SHA256,
#     TOVRIK_TESTED_EXE_SHA256; CI must give both);
#   - tools/release.sh, in a fresh clone of the commit at a path of
#     another length, refuses the tree while it holds an untracked file,
#     then makes the release again from nothing, and every file comes out
#     byte for byte the same (diffoscope shows where one does not).
#   bash tests/release_test.sh BUILD_DIR DIST
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "$1" && pwd)
dist=$(cd "$2" && pwd)
fail() { echo "release: $*" >&2; exit 1; }
work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

version=$(sed -n 's/^project(Tovrik VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"
zip=tovrik-${version}-windows-x86_64.zip
tarball=tovrik-${version}.tar.gz
expected_files=$(printf '%s\n' SHA256SUMS tovrik_"$version"_{amd64,arm64,armhf,i386}.deb \
  tovrik-"$version"-linux-{x86_64,aarch64}.tar.gz "$tarball" tovrik.html "$zip" | sort)
[ "$(cd "$dist" && ls -A | sort)" = "$expected_files" ] ||
  fail "$dist holds $(cd "$dist" && ls -A | tr '\n' ' '), not $(tr '\n' ' ' <<<"$expected_files")"
[ "$(cut -d' ' -f3 "$dist/SHA256SUMS" | sort)" = "$(grep -v '^SHA256SUMS$' <<<"$expected_files")" ] ||
  fail "SHA256SUMS does not list every file"
(cd "$dist" && sha256sum --strict --quiet -c SHA256SUMS) || fail "a checksum does not verify"

if [ -n "${TOVRIK_TESTED_PAGE_SHA256:-}" ]; then
  [ "$(sha256sum <"$dist/tovrik.html" | cut -d' ' -f1)" = "$TOVRIK_TESTED_PAGE_SHA256" ] ||
    fail "tovrik.html is not the page the browser test ran"
elif [ "${CI:-}" = true ]; then
  fail "CI must give TOVRIK_TESTED_PAGE_SHA256"
fi
grep -qF "Tovrik $version, MIT licence" "$dist/tovrik.html" || fail "tovrik.html does not name $version and the licence"

"$build/Tovrik" samples/demo.rk "$work/expected.wav" >"$work/expected.out"
grep -qxF "Version ${version%.0}" "$work/expected.out" || fail "the banner does not say Version ${version%.0}"

# converts NAME RUNNER-WORDS...: the sample converted as the tested build
# converts it, byte for byte, and with the same words.
converts() {
  local name=$1
  shift
  "$@" samples/demo.rk "$work/$name.wav" >"$work/$name.out" || fail "$name: status $?"
  cmp -s "$work/expected.wav" "$work/$name.wav" || fail "$name converts the sample differently"
  cmp -s "$work/expected.out" "$work/$name.out" || fail "$name says something else"
}

# The Debian packages. amd64 is installed in CI (as root) and run from PATH;
# the others are unpacked and run the way the cross builds are run in the
# test script, read back from the release's build for that machine.
# Each row: architecture, release build folder.
debs=("amd64|build-release" "arm64|build-release-aarch64" "armhf|build-release-armhf" "i386|build-release-i686")
deb_how=()
for row in "${debs[@]}"; do
  IFS='|' read -r arch dir <<<"$row"
  deb=tovrik_${version}_$arch.deb
  [ "$(dpkg-deb -f "$dist/$deb" Package Version Architecture | tr '\n' ' ')" = \
    "Package: tovrik Version: $version Architecture: $arch " ] || fail "$deb is not tovrik $version for $arch"
  case $(dpkg-deb -f "$dist/$deb" Depends) in
  *cross* | *:*) fail "$deb depends on packages only a cross compiler has: $(dpkg-deb -f "$dist/$deb" Depends)" ;;
  esac
  dpkg-deb --fsys-tarfile "$dist/$deb" | tar xO ./usr/share/doc/tovrik/copyright >"$work/copyright"
  grep -q 'Permission is hereby granted' "$work/copyright" || fail "$deb lacks the MIT licence"
  dpkg-deb --fsys-tarfile "$dist/$deb" | tar xO ./usr/share/doc/tovrik/changelog.gz | gzip -dc | head -n 1 |
    grep -q "^tovrik ($version) " || fail "$deb's changelog (packaging/changelog) has no entry for $version"
  lintian --fail-on error,warning "$dist/$deb" 2> >(grep -v 'running with root privileges' >&2) ||
    fail "lintian finds fault with $deb"
  if [ "$arch" = amd64 ] && [ "${CI:-}" = true ] && [ "$(id -u)" = 0 ]; then
    dpkg -i "$dist/$deb" >/dev/null
    trap 'dpkg -r tovrik >/dev/null; cleanup' EXIT
    [ "$(command -v Tovrik)" = /usr/bin/Tovrik ] || fail "Tovrik is not on PATH after dpkg -i"
    converts "$deb" Tovrik
    deb_how+=("$arch installed")
  else
    dpkg-deb -x "$dist/$deb" "$work/$arch"
    runner=$(sed -n 's/^TOVRIK_EMULATOR:INTERNAL=//p' "$dir/CMakeCache.txt" | tr ';' ' ')
    read -ra words <<<"$runner"
    converts "$deb" "${words[@]}" "$work/$arch/usr/bin/Tovrik"
    deb_how+=("$arch unpacked${runner:+, run by ${words[0]}}")
  fi
done

# The static builds: nothing but Tovrik, its manual, the licence and a
# readme; shown static by file(1); then each converts the sample in a root
# folder holding nothing else (aarch64 with the static qemu beside it, which
# loads no library either), which proves it needs no library.
# Each row: machine, what file(1) calls it, emulator (none: this machine).
statics=("x86_64|x86-64|" "aarch64|ARM aarch64|qemu-aarch64-static")
static_how=()
for row in "${statics[@]}"; do
  IFS='|' read -r machine kind emulator <<<"$row"
  folder=tovrik-$version-linux-$machine
  [ "$(tar tzf "$dist/$folder.tar.gz" | sort | tr '\n' ' ')" = \
    "$folder/ $folder/LICENSE $folder/README $folder/Tovrik $folder/Tovrik.1 " ] ||
    fail "$folder.tar.gz holds $(tar tzf "$dist/$folder.tar.gz" | tr '\n' ' ')"
  tar xzf "$dist/$folder.tar.gz" -C "$work"
  described=$(file -b "$work/$folder/Tovrik")
  [[ $described == *"$kind"*"statically linked"* ]] || fail "$folder's Tovrik is not static for $machine: $described"
  grep -q "^Tovrik $version for Linux on $machine" "$work/$folder/README" || fail "$folder's README does not name $version"
  root=$work/root-$machine
  mkdir "$root"
  cp "$work/$folder/Tovrik" samples/demo.rk "$root/"
  runner=()
  if [ -n "$emulator" ]; then
    cp "$(command -v "$emulator")" "$root/"
    runner=("/$emulator")
  fi
  if [ "$(id -u)" = 0 ]; then
    chroot "$root" "${runner[@]}" /Tovrik /demo.rk /demo.wav >"$work/$folder.out" || fail "$folder: status $?"
    cmp -s "$work/expected.wav" "$root/demo.wav" || fail "$folder converts the sample differently"
    cmp -s "$work/expected.out" "$work/$folder.out" || fail "$folder says something else"
    static_how+=("$machine in an empty root${emulator:+ under $emulator}")
  else
    converts "$folder" ${emulator:+"$emulator"} "$root/Tovrik"
    static_how+=("$machine run in place${emulator:+ under $emulator} (an empty root needs root)")
  fi
done

# Windows.
mkdir "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$dist/$zip")
folder=$work/zip/tovrik-$version-windows-x86_64
[ "$(cd "$folder" && ls | sort | tr '\n' ' ')" = "LICENSE.txt README.txt Tovrik.exe " ] ||
  fail "$zip holds $(cd "$work/zip" && find . -type f | tr '\n' ' ')"
grep -q "^Tovrik $version for Windows" "$folder/README.txt" || fail "README.txt does not name $version"
if [ -n "${TOVRIK_TESTED_EXE_SHA256:-}" ]; then
  [ "$(sha256sum <"$folder/Tovrik.exe" | cut -d' ' -f1)" = "$TOVRIK_TESTED_EXE_SHA256" ] ||
    fail "Tovrik.exe is not the one the Windows test ran"
elif [ "${CI:-}" = true ]; then
  fail "CI must give TOVRIK_TESTED_EXE_SHA256"
fi
export WINEPREFIX=$work/wine WINEDEBUG=-all LC_ALL=C.UTF-8
wineboot -i >/dev/null 2>&1 || true
wine "$folder/Tovrik.exe" samples/demo.rk "$work/windows.wav" >"$work/windows.out"
wineserver -k 2>/dev/null || true
cmp "$work/expected.wav" "$work/windows.wav" || fail "Tovrik.exe converts differently"
cmp "$work/expected.out" "$work/windows.out" || fail "Tovrik.exe says something else"

# The sources build on their own.
tar xzf "$dist/$tarball" -C "$work"
src=$work/tovrik-$version
[ -f "$src/LICENSE" ] && [ -f "$src/CHANGELOG.md" ] || fail "$tarball lacks LICENSE or CHANGELOG.md"
# The commit's files exactly: nothing a build or a test left behind.
[ "$(cd "$src" && find . -type f -o -type l | sed 's#^\./##' | sort)" = "$(git ls-tree -r --name-only HEAD | sort)" ] ||
  fail "$tarball does not hold exactly the files of commit $(git rev-parse --short HEAD)"
cmake -S "$src" -B "$src/build" -DTOVRIK_TESTS=OFF >/dev/null
cmake --build "$src/build" --target Tovrik -j"$(nproc)" >/dev/null
"$src/build/Tovrik" samples/demo.rk "$work/source.wav" >/dev/null
cmp "$work/expected.wav" "$work/source.wav" || fail "Tovrik built from $tarball converts differently"

# The release again, from a fresh clone of the commit in a folder whose path
# has another length, reusing nothing: every file must come out the same.
# First, with one stray file in it, it must be refused: one line, status 1,
# nothing made.
second=$work/a-second-folder-for-the-release/tovrik
[ ${#second} != ${#PWD} ] || second=$work/another-folder-for-the-release/tovrik
git clone -q --no-checkout "$PWD" "$second"
git -C "$second" checkout -q --detach "$(git rev-parse HEAD)"
touch "$second/stray.txt"
status=0
bash "$second/tools/release.sh" >"$work/dirty.out" 2>"$work/dirty.err" || status=$?
[ "$status" = 1 ] || fail "a tree with an untracked file: status $status, not 1"
[ "$(wc -l <"$work/dirty.err")" = 1 ] && [ ! -s "$work/dirty.out" ] ||
  fail "a tree with an untracked file: not one line on standard error: $(cat "$work/dirty.out" "$work/dirty.err")"
[ "$(cd "$second" && git status --porcelain --ignored)" = "?? stray.txt" ] ||
  fail "a refused release left files behind: $(cd "$second" && git status --porcelain --ignored | tr '\n' ' ')"
rm "$second/stray.txt"
start=$SECONDS
bash "$second/tools/release.sh" >/dev/null
rebuilt_in=$((SECONDS - start))
[ "$(cd "$dist" && ls -A)" = "$(cd "$second/dist" && ls -A)" ] || fail "the second release holds other files"
differ=()
for file in $(cd "$dist" && ls -A); do
  if ! cmp -s "$dist/$file" "$second/dist/$file"; then
    differ+=("$file")
    diffoscope --text - "$dist/$file" "$second/dist/$file" | head -n 80 >&2 || true
  fi
done
[ ${#differ[@]} = 0 ] || fail "made again in $second, these differ: ${differ[*]}"

echo "release $version: $(grep -c . "$dist/SHA256SUMS") files, every sum verifies; the .debs ($(printf '%s; ' "${deb_how[@]}" | sed 's/; $//')) and the static builds ($(printf '%s; ' "${static_how[@]}" | sed 's/; $//')), Tovrik.exe under wine and a build of the source tarball convert the sample as the tested build does; lintian passes; made again from a fresh clone in $rebuilt_in s, every file the same"
