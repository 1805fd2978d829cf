#!/usr/bin/env bash
# Checks a release made by tools/release.sh, against the tested build in
# BUILD_DIR (its Tovrik converts the sample for comparison):
#   - SHA256SUMS lists every other file of DIST, and every sum verifies;
#   - each file is named for the version the rule gives (cmake/version.cmake:
#     project(VERSION) plain when CHANGELOG.md's first entry is it, dated;
#     else <version>+git.<commit>);
#   - BUILDINFO names the commit, and each tool's Debian package at the
#     version installed here, among them every release build's compiler;
#     the page's build installed only the npm package the page ships;
#   - each .deb (amd64, arm64, armhf, i386) is that version for its
#     architecture, depends on no cross compiler's package, carries the MIT
#     licence as its copyright file, passes lintian with no error and no
#     warning, and its Tovrik converts the sample byte for byte (amd64 in
#     CI, as root, installed with dpkg -i and run from PATH; the others,
#     and amd64 elsewhere, unpacked and run as the cross builds are run:
#     under qemu, or i386 natively where the kernel can; armhf on an ARMv7,
#     and shown to stop on an ARMv6 as the README says);
#   - every Linux binary is hardened as Debian hardens its own: the
#     packages' PIE, read-only relocations bound at start, with the stack
#     protector and fortified calls in Tovrik's own code; the static ones
#     the same where it applies (read from their unstripped builds, shown
#     to be the shipped files once stripped); Tovrik.exe with ASLR (high
#     entropy) and DEP;
#   - each static tarball (x86_64, aarch64, armv6) holds Tovrik, Tovrik.1,
#     LICENSE and README, file(1) calls its Tovrik static, and it converts
#     the sample inside an otherwise empty root folder (as root; elsewhere
#     in place), on the processors named: armv6 on the Pi 1's ARM1176 and
#     the Pi 2's Cortex-A7, aarch64 on the Pi 3's Cortex-A53;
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
#     then, with its build folders configured wrongly first and compiler
#     flags in the environment, makes the release again, and every file
#     comes out byte for byte the same (diffoscope shows where one does
#     not);
#   - the version rule, on commits made in that clone: an "Unreleased"
#     entry on top, or a version with no entry, names a build
#     <version>+git.<commit>; a dated entry without its Debian changelog
#     entry is refused before anything is made.
#   bash tests/release_test.sh BUILD_DIR DIST
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "$1" && pwd)
dist=$(cd "$2" && pwd)
fail() { echo "release: $*" >&2; exit 1; }
work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

# The version a tree's builds are named for: project(VERSION) when the
# changelog's first entry is that version, dated; else <version>+git.<commit>.
project_version() { sed -n 's/^project(Tovrik VERSION \([0-9.]*\) .*/\1/p' "$1/CMakeLists.txt"; }
named_version() {  # folder
  local plain dated top
  plain=$(project_version "$1")
  [ -n "$plain" ] || fail "no version in $1/CMakeLists.txt's project()"
  dated="^## ${plain//./[.]} [(][0-9]{4}-[0-9]{2}-[0-9]{2}[)]$"
  top=$(grep -m 1 '^## ' "$1/CHANGELOG.md")
  if [[ $top =~ $dated ]]; then
    echo "$plain"
  else
    echo "$plain+git.$(git -C "$1" rev-parse --short=12 HEAD)"
  fi
}
version=$(named_version .)
zip=tovrik-${version}-windows-x86_64.zip
tarball=tovrik-${version}.tar.gz
expected_files=$(printf '%s\n' SHA256SUMS BUILDINFO tovrik_"$version"_{amd64,arm64,armhf,i386}.deb \
  tovrik-"$version"-linux-{x86_64,aarch64,armv6}.tar.gz "$tarball" tovrik.html "$zip" | sort)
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

# BUILDINFO: the commit, and each tool's package at the version this
# machine has, the compiler of every release build among them.
info=$dist/BUILDINFO
grep -qF "Tovrik $version from commit $(git rev-parse HEAD), dated $(git log -1 --format=%cI)" <<<"$(head -n 1 "$info")" ||
  fail "BUILDINFO does not name $version and commit $(git rev-parse HEAD): $(head -n 1 "$info")"
while read -r what package package_version; do
  [ "$(dpkg-query -W -f='${Version}' "$package")" = "$package_version" ] ||
    fail "BUILDINFO says $what is $package $package_version; this machine has $(dpkg-query -W -f='${Version}' "$package")"
done < <(sed -n 's/^  \(.*\): \([^ ]*\) \([^ ]*\)$/\1 \2 \3/p' "$info" | tr -s ' ' | awk '{ print $1, $(NF-1), $NF }')
for dir in build-release build-release-aarch64 build-release-armhf build-release-armel build-release-i686 build-release-windows; do
  compiler=$(readlink -f "$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$dir"/CMakeFiles/*/CMakeCXXCompiler.cmake)")
  package=$(dpkg -S "$compiler" | sed -n '1s/: .*//p')
  grep -q "^  $(basename "$compiler"): $package " "$info" || fail "BUILDINFO does not name $dir's compiler's package, $package"
done
for tool in emcc node cmake; do grep -q "^  $tool: " "$info" || fail "BUILDINFO does not name $tool's package"; done
grep -qxF "web/package-lock.json: sha256 $(sha256sum <web/package-lock.json | cut -d' ' -f1)" "$info" ||
  fail "BUILDINFO does not give web/package-lock.json's sum"
# The page's release build installed what the page ships, and nothing else:
# the packages, each a folder with its package.json (Debian's npm leaves the
# omitted scoped packages' @scope folders behind, empty).
installed=$(cd build-release-web/web/npm/node_modules && { ls -d -- */package.json @*/*/package.json 2>/dev/null || true; } |
  sed 's|/package.json$||' | tr '\n' ' ')
[ "$installed" = "client-zip " ] ||
  fail "the page's release build installed ${installed:-nothing}, not client-zip alone"

# Hardening, as Debian's hardening=+all gives it. Each check names what a
# binary lacks.
hardened=()
# hardened_dynamic NAME FILE: PIE, read-only relocations bound at start, and
# the stack protector's and fortified functions among those it imports.
hardened_dynamic() {
  # Read whole first: grep -q leaving a pipe early would fail it (pipefail).
  local lacks=() header segments dynamic symbols fortified
  header=$(readelf -hW "$2") segments=$(readelf -lW "$2") dynamic=$(readelf -dW "$2") symbols=$(readelf --dyn-syms -W "$2")
  grep -q 'Type: *DYN' <<<"$header" || lacks+=(PIE)
  grep -q GNU_RELRO <<<"$segments" || lacks+=(RELRO)
  grep -q BIND_NOW <<<"$dynamic" || lacks+=(BIND_NOW)
  grep -q ' __stack_chk_fail' <<<"$symbols" || lacks+=("stack protector")
  fortified=$(grep -oE ' __[a-z_]+_chk(@|$)' <<<"$symbols" | tr -d ' @' | sort -u | tr '\n' ' ')
  [ -n "$fortified" ] || lacks+=("fortified calls")
  [ ${#lacks[@]} = 0 ] || fail "$1 is not hardened: no ${lacks[*]}"
  hardened+=("$1: PIE, RELRO, BIND_NOW, stack protector, fortified ${fortified% }")
}
# hardened_static NAME FILE BUILD-DIR: FILE is the build's static Tovrik,
# stripped; it has read-only relocations; and Tovrik's own functions
# (tovrik::) call the stack protector's failure and fortified functions.
hardened_static() {
  local lacks=() strip objdump calls
  strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$3/CMakeCache.txt")
  objdump=$(sed -n 's/^CMAKE_OBJDUMP:FILEPATH=//p' "$3/CMakeCache.txt")
  "$strip" -o "$work/restripped" "$3/static/Tovrik"
  cmp -s "$work/restripped" "$2" || fail "$1: the shipped Tovrik is not $3/static/Tovrik stripped"
  grep -q GNU_RELRO <<<"$(readelf -lW "$2")" || lacks+=(RELRO)
  calls=$("$objdump" -dC --no-show-raw-insn "$3/static/Tovrik" |
    awk '/^[0-9a-f]+ <.*>:$/ { own = /<tovrik::/ } own && /<__[a-z_]+_chk(_fail)?>/ { sub(/.*<__/, "__"); sub(/>.*/, ""); print }' |
    sort -u | tr '\n' ' ')
  [[ $calls == *__stack_chk_fail* ]] || lacks+=("stack protector")
  [[ $calls =~ __[a-z_]+_chk( |$) ]] || lacks+=("fortified calls")
  [ ${#lacks[@]} = 0 ] || fail "$1 is not hardened: no ${lacks[*]}"
  hardened+=("$1: static, RELRO, Tovrik's code calls ${calls% }")
}

"$build/Tovrik" samples/demo.rk "$work/expected.wav" >"$work/expected.out"
# The banner's version is fixed text, whatever the release's.
grep -qxF "Version 1.5" "$work/expected.out" || fail "the banner does not say Version 1.5"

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
  dpkg-deb -x "$dist/$deb" "$work/$arch"
  hardened_dynamic "$deb" "$work/$arch/usr/bin/Tovrik"
  if [ "$arch" = amd64 ] && [ "${CI:-}" = true ] && [ "$(id -u)" = 0 ]; then
    dpkg -i "$dist/$deb" >/dev/null
    trap 'dpkg -r tovrik >/dev/null; cleanup' EXIT
    [ "$(command -v Tovrik)" = /usr/bin/Tovrik ] || fail "Tovrik is not on PATH after dpkg -i"
    converts "$deb" Tovrik
    deb_how+=("$arch installed")
  else
    runner=$(sed -n 's/^TOVRIK_EMULATOR:INTERNAL=//p' "$dir/CMakeCache.txt" | tr ';' ' ')
    read -ra words <<<"$runner"
    converts "$deb" "${words[@]}" "$work/$arch/usr/bin/Tovrik"
    deb_how+=("$arch unpacked${runner:+, run by ${words[*]}}")
  fi
done
# The armhf package is ARMv7 code, as Debian's armhf is: on the Pi 1 and
# Zero's ARMv6 it stops at once (SIGILL), which is why the README sends them
# to the armv6 tarball.
# (The subshell's own stderr is closed too: bash there reports the signal.)
status=$(exec 2>/dev/null
  qemu-arm-static -cpu arm1176 -L /usr/arm-linux-gnueabihf "$work/armhf/usr/bin/Tovrik" samples/demo.rk \
    "$work/armv6-armhf.wav" >/dev/null || echo $?)
[ "$status" = 132 ] || fail "the armhf Tovrik on an ARMv6 (ARM1176): status ${status:-0}, not 132 (illegal instruction)"
deb_how+=("armhf stops on the ARM1176 with an illegal instruction, as the README says")

# The static builds: nothing but Tovrik, its manual, the licence and a
# readme; shown static by file(1); then each converts the sample in a root
# folder holding nothing else (the static qemu beside it where it needs
# one, which loads no library either), which proves it needs no library,
# on each processor named (none: this machine's).
# Each row: machine, what file(1) calls it, build folder, emulator, processors.
statics=("x86_64|x86-64|build-release||"
  "aarch64|ARM aarch64|build-release-aarch64|qemu-aarch64-static|cortex-a53"
  "armv6|ARM, EABI5|build-release-armel|qemu-arm-static|arm1176 cortex-a7")
static_how=()
for row in "${statics[@]}"; do
  IFS='|' read -r machine kind dir emulator processors <<<"$row"
  folder=tovrik-$version-linux-$machine
  [ "$(tar tzf "$dist/$folder.tar.gz" | sort | tr '\n' ' ')" = \
    "$folder/ $folder/LICENSE $folder/README $folder/Tovrik $folder/Tovrik.1 " ] ||
    fail "$folder.tar.gz holds $(tar tzf "$dist/$folder.tar.gz" | tr '\n' ' ')"
  tar xzf "$dist/$folder.tar.gz" -C "$work"
  described=$(file -b "$work/$folder/Tovrik")
  [[ $described == *"$kind"*"statically linked"* ]] || fail "$folder's Tovrik is not static for $machine: $described"
  grep -q "^Tovrik $version for Linux on $machine" "$work/$folder/README" || fail "$folder's README does not name $version"
  hardened_static "$folder" "$work/$folder/Tovrik" "$dir"
  root=$work/root-$machine
  mkdir "$root"
  cp "$work/$folder/Tovrik" samples/demo.rk "$root/"
  [ -z "$emulator" ] || cp "$(command -v "$emulator")" "$root/"
  for processor in ${processors:-native}; do
    runner=()
    [ -z "$emulator" ] || runner=("/$emulator" -cpu "$processor")
    on=${emulator:+ under $emulator -cpu $processor}
    if [ "$(id -u)" = 0 ]; then
      rm -f "$root/demo.wav"
      chroot "$root" "${runner[@]}" /Tovrik /demo.rk /demo.wav >"$work/$folder.out" || fail "$folder$on: status $?"
      cmp -s "$work/expected.wav" "$root/demo.wav" || fail "$folder$on converts the sample differently"
      cmp -s "$work/expected.out" "$work/$folder.out" || fail "$folder$on says something else"
      static_how+=("$machine in an empty root$on")
    else
      converts "$folder" ${emulator:+"$emulator" -cpu "$processor"} "$root/Tovrik"
      static_how+=("$machine run in place$on (an empty root needs root)")
    fi
  done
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
# ASLR with 64-bit addresses (0x20 high entropy, 0x40 dynamic base) and
# DEP (0x100), as Windows expects of a program reading untrusted files.
characteristics=$(x86_64-w64-mingw32-objdump -p "$folder/Tovrik.exe" | awk '$1 == "DllCharacteristics" { print $2 }')
(( (0x${characteristics:-0} & 0x160) == 0x160 )) ||
  fail "Tovrik.exe's DllCharacteristics are ${characteristics:-missing}, without high-entropy ASLR and DEP (0x160)"
hardened+=("Tovrik.exe: DllCharacteristics $characteristics (ASLR, high entropy, DEP)")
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
# Build folders left configured wrongly, as by hand (the portable decoder,
# the Windows build unoptimized, the page with the tests' npm packages),
# and compiler flags in the environment: none may change a byte.
cmake -S "$second" -B "$second/build-release" -DTOVRIK_PORTABLE_DECODER=ON >/dev/null
cmake -S "$second" -B "$second/build-release-windows" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
NODE_PATH=/usr/share/nodejs emcmake cmake -S "$second" -B "$second/build-release-web" -DCMAKE_BUILD_TYPE=Debug \
  -DTOVRIK_PAGE_TEST_LIBRARIES=ON >/dev/null
start=$SECONDS
CXXFLAGS="-O0 -DNDEBUG=0" LDFLAGS=-no-pie bash "$second/tools/release.sh" >/dev/null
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

# The version rule, on commits made in the clone. Each row: what the commit
# does (a sed script on CHANGELOG.md; on CMakeLists.txt), and what follows:
# "named" (the build is named <project version>+git.<commit>) or "refused"
# (tools/release.sh refuses it in one line, making nothing).
next_version=$(awk -F. '{ print $1 "." $2 + 1 ".0" }' <<<"$(project_version .)")
rules=(
  "0,/^## /s/^## /## Unreleased\n\n- A change.\n\n## /||named"
  "|s/^project(Tovrik VERSION [0-9.]*/project(Tovrik VERSION $next_version/|named"
  "0,/^## /s/^## .*/## $next_version (2027-01-01)/|s/^project(Tovrik VERSION [0-9.]*/project(Tovrik VERSION $next_version/|refused"
)
rule_how=()
for rule in "${rules[@]}"; do
  IFS='|' read -r changelog_edit cmake_edit outcome <<<"$rule"
  git -C "$second" checkout -q --detach "$(git rev-parse HEAD)"
  [ -z "$changelog_edit" ] || sed -i "$changelog_edit" "$second/CHANGELOG.md"
  [ -z "$cmake_edit" ] || sed -i "$cmake_edit" "$second/CMakeLists.txt"
  git -C "$second" -c user.name=test -c user.email=test@example.org commit -q -am "$outcome"
  plain=$(project_version "$second")
  if [ "$outcome" = named ]; then
    expected=$plain+git.$(git -C "$second" rev-parse --short=12 HEAD)
    [ "$(named_version "$second")" = "$expected" ] || fail "the version rule names $(named_version "$second")"
    cmake -S "$second" -B "$work/rule" -DTOVRIK_TESTS=OFF >/dev/null
    named=$(sed -n 's/^TOVRIK_RELEASE_VERSION:INTERNAL=//p' "$work/rule/CMakeCache.txt")
    rm -rf "$work/rule"
    [ "$named" = "$expected" ] || fail "after \"$changelog_edit$cmake_edit\" the build is named $named, not $expected"
    rule_how+=("$named")
  else
    rm -rf "$second/dist"
    status=0
    bash "$second/tools/release.sh" >"$work/rule.out" 2>"$work/rule.err" || status=$?
    [ "$status" = 1 ] && [ "$(wc -l <"$work/rule.err")" = 1 ] && [ ! -s "$second/dist/SHA256SUMS" ] ||
      fail "$plain with no packaging/changelog entry: status $status, $(cat "$work/rule.err")"
    rule_how+=("$plain without its Debian changelog entry refused")
  fi
done

echo "release $version: $(grep -c . "$dist/SHA256SUMS") files, every sum verifies; the .debs ($(printf '%s; ' "${deb_how[@]}" | sed 's/; $//')) and the static builds ($(printf '%s; ' "${static_how[@]}" | sed 's/; $//')), Tovrik.exe under wine and a build of the source tarball convert the sample as the tested build does; lintian passes; made again from a fresh clone, its build folders configured wrongly first, in $rebuilt_in s, every file the same; BUILDINFO true; versions: $(printf '%s; ' "${rule_how[@]}" | sed 's/; $//')"
printf '  %s\n' "${hardened[@]}"
