#!/usr/bin/env bash
# Checks a release made by tools/release.sh, against the tested build in
# BUILD_DIR (its Tovrik converts the sample for comparison):
#   - SHA256SUMS lists every other file of DIST, and every sum verifies;
#   - each file is named for the version in CMakeLists.txt;
#   - the .deb is that version, carries the MIT licence as its copyright
#     file, and its Tovrik converts the sample byte for byte (in CI, as
#     root, installed with dpkg -i and run from PATH; elsewhere unpacked);
#   - the zip holds Tovrik.exe, README.txt and LICENSE.txt, and that
#     Tovrik.exe converts the sample under wine, byte for byte;
#   - tovrik.html names the version and the licence;
#   - the source tarball holds exactly the files of the commit checked
#     out, and builds a Tovrik that converts the sample;
#   - tovrik.html and Tovrik.exe are the files the browser and Windows
#     steps tested, when their sums are given (TOVRIK_TESTED_PAGE_SHA256,
#     TOVRIK_TESTED_EXE_SHA256; CI must give both);
#   - lintian passes every .deb, with no error and no warning;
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
deb=tovrik_${version}_amd64.deb
zip=tovrik-${version}-windows-x86_64.zip
tarball=tovrik-${version}.tar.gz
expected_files=$(printf '%s\n' SHA256SUMS "$deb" "$tarball" tovrik.html "$zip" | sort)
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

# The Debian package.
[ "$(dpkg-deb -f "$dist/$deb" Version)" = "$version" ] || fail "$deb is not version $version"
dpkg-deb --fsys-tarfile "$dist/$deb" | tar xO ./usr/share/doc/tovrik/copyright >"$work/copyright"
grep -q 'Permission is hereby granted' "$work/copyright" || fail "$deb lacks the MIT licence"
if [ "${CI:-}" = true ] && [ "$(id -u)" = 0 ]; then
  dpkg -i "$dist/$deb" >/dev/null
  trap 'dpkg -r tovrik >/dev/null; cleanup' EXIT
  tovrik=/usr/bin/Tovrik
  [ "$(command -v Tovrik)" = "$tovrik" ] || fail "Tovrik is not on PATH after dpkg -i"
  deb_how="installed"
else
  dpkg -x "$dist/$deb" "$work/deb"
  tovrik=$work/deb/usr/bin/Tovrik
  deb_how="unpacked; CI installs it"
fi
"$tovrik" samples/demo.rk "$work/deb.wav" >"$work/deb.out"
cmp "$work/expected.wav" "$work/deb.wav" || fail "the packaged Tovrik converts differently"
cmp "$work/expected.out" "$work/deb.out" || fail "the packaged Tovrik says something else"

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

# Debian's own checker: no errors, no warnings.
for package in "$dist"/*.deb; do
  lintian --fail-on error,warning "$package" 2> >(grep -v 'running with root privileges' >&2) ||
    fail "lintian finds fault with $(basename "$package")"
done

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

echo "release $version: $(grep -c . "$dist/SHA256SUMS") files, every sum verifies; the .deb ($deb_how), Tovrik.exe under wine and a build of the source tarball convert the sample as the tested build does; lintian passes; made again from a fresh clone in $rebuilt_in s, every file the same"
