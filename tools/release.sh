#!/usr/bin/env bash
# Makes a release in dist/, named for the version the build takes from
# project(VERSION) and CHANGELOG.md (cmake/version.cmake: the plain version
# only when the changelog's first entry is that version, dated; between
# releases <version>+git.<commit>):
#   tovrik_<version>_<arch>.deb            the Debian packages: amd64, arm64,
#                                          armhf (ARMv7), i386
#   tovrik-<version>-linux-<machine>.tar.gz  Tovrik linked statically, for
#                                          any Linux: x86_64, aarch64, armv6
#                                          (every 32-bit ARM, Pi 1 and Zero)
#   tovrik-<version>-windows-x86_64.zip    Tovrik.exe, README.txt, LICENSE.txt
#   tovrik.html                            the page
#   tovrik-<version>.tar.gz                the sources: the commit's files
#   BUILDINFO                              the commit and the tools that made it
#   SHA256SUMS                             sha256sum -c SHA256SUMS checks them
# Every file is the same, byte for byte, whoever makes it from the commit
# in whatever folder (tests/release_test.sh makes it twice and compares).
# Each build is made in a fresh folder of its own (build-release*), with
# every option given, and none of the caller's compiler flags: nothing left
# in a build folder or the environment can change a byte. The Linux
# binaries get the hardening Debian gives its own packages (dpkg-buildflags
# with hardening=+all).
# Needs what the test script's packaging, Windows, browser and other
# machines steps need, and a git checkout with nothing uncommitted or
# untracked: it refuses anything else before making a thing. A plain
# version needs its entry in packaging/changelog too.
#   bash tools/release.sh
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# A build step's output only when it fails.
quietly() {
  local log
  log=$(mktemp)
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}

# A release is made from a commit, never from whatever lies in the folder.
if ! git rev-parse --verify --quiet HEAD >/dev/null 2>&1; then
  echo "release: not a git checkout with a commit; a release is made from a commit" >&2
  exit 1
fi
if [ -n "$(git status --porcelain)" ]; then
  echo "release: the working tree has uncommitted changes or untracked files (see git status); commit or remove them first" >&2
  exit 1
fi
# Every date in the release is the commit's, so anyone who builds this
# commit gets the same bytes (CPack, dpkg-deb and the archives below take it).
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH

# Nothing of the caller's reaches the compilers but what is given below.
unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
release_options=(-DCMAKE_BUILD_TYPE=Release -DTOVRIK_TESTS=OFF -DTOVRIK_BENCH=OFF -DTOVRIK_FUZZ=OFF
  -DTOVRIK_SANITIZE=OFF -DTOVRIK_WERROR=OFF -DTOVRIK_PORTABLE_DECODER=OFF)
# configure DIR CMAKE-ARGS...: a fresh build folder, configured (through
# $configure_with, if set: emcmake for the page).
configure() {
  local dir=$1
  shift
  rm -rf "$dir"
  quietly ${configure_with:-} cmake -S . -B "$dir" "${release_options[@]}" "$@"
}
# Debian's hardening for its own packages, for the Debian architecture $1:
# stack protector, fortified calls, read-only relocations bound at start.
hardening() {
  local flags
  flags=$(export DEB_HOST_ARCH=$1 DEB_BUILD_MAINT_OPTIONS=hardening=+all
    echo "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
    echo "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)")
  mapfile -t hardening_options <<<"$flags"
}

# Linux: a build of its own for each machine, giving its .deb and for some
# Tovrik linked statically, in a tarball for any Linux. Each row: build
# folder, toolchain file (none: this machine), Debian architecture, "deb"
# for a package, the static tarball's machine name (none: no tarball).
machines=(
  "build-release||amd64|deb|x86_64"
  "build-release-aarch64|cmake/aarch64-linux-gnu.cmake|arm64|deb|aarch64"
  "build-release-armhf|cmake/arm-linux-gnueabihf.cmake|armhf|deb|"
  "build-release-armel|cmake/arm-linux-gnueabi.cmake|armel||armv6"
  "build-release-i686|cmake/i686-linux-gnu.cmake|i386|deb|"
)
rm -rf dist
mkdir dist
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
for row in "${machines[@]}"; do
  IFS='|' read -r dir toolchain arch deb machine <<<"$row"
  hardening "$arch"
  configure "$dir" "${hardening_options[@]}" ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$toolchain"}
  version=$(sed -n 's/^TOVRIK_RELEASE_VERSION:INTERNAL=//p' "$dir/CMakeCache.txt")
  if [[ $version != *+* ]] && ! head -n 1 packaging/changelog | grep -qF "tovrik ($version) "; then
    echo "release: $version is a release (CHANGELOG.md's first entry), but packaging/changelog's first entry is not; add it" >&2
    exit 1
  fi
  quietly cmake --build "$dir" -j"$jobs" ${deb:+--target Tovrik} ${machine:+--target tovrik_static}
  if [ -n "$deb" ]; then
    (cd "$dir" && quietly cpack -G DEB)
    cp "$dir"/tovrik_"$version"_*.deb dist/
  fi
  if [ -n "$machine" ]; then
    folder=tovrik-$version-linux-$machine
    mkdir "$stage/$folder"
    "$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$dir/CMakeCache.txt")" -o "$stage/$folder/Tovrik" "$dir/static/Tovrik"
    cp "$dir/generated/Tovrik.1" LICENSE "$stage/$folder/"
    sed "s/@VERSION@/$version/; s/@MACHINE@/$machine/" tools/linux_readme.txt >"$stage/$folder/README"
    chmod 755 "$stage/$folder" "$stage/$folder/Tovrik"
    chmod 644 "$stage/$folder/Tovrik.1" "$stage/$folder/LICENSE" "$stage/$folder/README"
    # Members in name order, owned by root, dated at the commit.
    tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime=@"$SOURCE_DATE_EPOCH" -cf - "$folder" |
      gzip -n -9 >"dist/$folder.tar.gz"
  fi
done

# Windows: statically linked, so the one .exe is all it needs. Made as the
# Windows test makes it; the release's check compares it with the tested one.
configure build-release-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
quietly cmake --build build-release-windows --target Tovrik -j"$jobs"

# The page, with only the npm package it ships (client-zip), not the tests'.
NODE_PATH=/usr/share/nodejs configure_with=emcmake configure build-release-web -DTOVRIK_PAGE_TEST_LIBRARIES=OFF
NODE_PATH=/usr/share/nodejs quietly cmake --build build-release-web -j"$jobs"

cp build-release-web/tovrik.html dist/

# The sources: the commit's own files, each dated at the commit.
git -c tar.umask=0022 archive --format=tar --prefix="tovrik-$version/" HEAD | gzip -n -9 >"dist/tovrik-$version.tar.gz"

# The zip holds one folder; its texts have Windows line ends, for Notepad.
folder=tovrik-$version-windows-x86_64
mkdir "$stage/$folder"
cp build-release-windows/Tovrik.exe "$stage/$folder/"
sed "s/@VERSION@/$version/; s/\$/\r/" tools/windows_readme.txt >"$stage/$folder/README.txt"
sed 's/$/\r/' LICENSE >"$stage/$folder/LICENSE.txt"
# Members in name order, dated at the commit, with fixed modes and no owner.
python3 - "$stage" "$folder" "dist/$folder.zip" <<'EOF'
import os, sys, time, zipfile
stage, folder, zip_path = sys.argv[1:]
when = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
with zipfile.ZipFile(zip_path, "w") as archive:
    for name in sorted(os.listdir(os.path.join(stage, folder))):
        member = zipfile.ZipInfo(f"{folder}/{name}", when)
        member.create_system = 3  # Unix, so the modes below are read
        member.external_attr = (0o100755 if name.endswith(".exe") else 0o100644) << 16
        member.compress_type = zipfile.ZIP_DEFLATED
        with open(os.path.join(stage, folder, name), "rb") as data:
            archive.writestr(member, data.read(), compresslevel=9)
EOF

# What made it: the commit and each tool's Debian package and version, so
# a rebuild with the same tools can be expected to give the same bytes.
# package_line WHAT FILE: "WHAT: package version" for the package FILE is in.
package_line() {
  local package
  package=$(dpkg -S "$(readlink -f "$2")" | sed -n '1s/: .*//p')
  echo "  $1: $package $(dpkg-query -W -f='${Version}' "$package")"
}
{
  echo "Tovrik $version from commit $(git rev-parse HEAD), dated $(git log -1 --format=%cI)"
  echo "Tools, by Debian package and version:"
  {
    for dir in "${machines[@]%%|*}" build-release-windows; do
      compiler=$(readlink -f "$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$dir"/CMakeFiles/*/CMakeCXXCompiler.cmake)")
      name=$(basename "$compiler")
      package_line "$name" "$compiler"
      package_line "$name's linker" "$(command -v "$("$compiler" -print-prog-name=ld)")"
      # The C and C++ libraries the static builds carry inside them.
      for library in libc.a libstdc++.a; do
        file=$("$compiler" -print-file-name="$library")
        if [ -f "$file" ]; then package_line "$name's $library" "$file"; fi
      done
    done
    package_line emcc "$(command -v emcc)"
    package_line node "$(command -v node)"
    package_line cmake "$(command -v cmake)"
    package_line dpkg-buildflags "$(command -v dpkg-buildflags)"
  } | sort -u
  echo "web/package-lock.json: sha256 $(sha256sum <web/package-lock.json | cut -d' ' -f1)"
  echo "Linux builds hardened with DEB_BUILD_MAINT_OPTIONS=hardening=+all (dpkg-buildflags)"
} >dist/BUILDINFO

(cd dist && sha256sum -- * >SHA256SUMS)
echo "release $version in dist/:"
(cd dist && ls -l --time-style=+ -- * | awk '{ printf "  %10d  %s\n", $5, $NF }')
