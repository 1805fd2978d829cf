#!/usr/bin/env bash
# Makes a release of the version in CMakeLists.txt's project(VERSION), in
# dist/:
#   tovrik_<version>_<arch>.deb            the Debian packages: amd64, arm64,
#                                          armhf, i386
#   tovrik-<version>-linux-<machine>.tar.gz  Tovrik linked statically, for
#                                          any Linux: x86_64, aarch64
#   tovrik-<version>-windows-x86_64.zip    Tovrik.exe, README.txt, LICENSE.txt
#   tovrik.html                            the page
#   tovrik-<version>.tar.gz                the sources: the commit's files
#   SHA256SUMS                             sha256sum -c SHA256SUMS checks them
# Every file is the same, byte for byte, whoever makes it from the commit
# in whatever folder (tests/release_test.sh makes it twice and compares).
# Needs what the test script's packaging, Windows and browser steps need,
# and a git checkout with nothing uncommitted or untracked: it refuses
# anything else before making a thing.
# The Windows build and the page are made in build-windows and build-web,
# where tests/run_all.sh built and tested them: when nothing changed since,
# the files released are the files tested (tests/release_test.sh checks).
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

# Linux: a build of its own for each machine, in the release configuration,
# giving its .deb; for two of them also Tovrik linked statically, in a
# tarball for any Linux. Each row: build folder, toolchain file (none: this
# machine), the static tarball's machine name (none: no tarball).
machines=(
  "build-release||x86_64"
  "build-release-aarch64|cmake/aarch64-linux-gnu.cmake|aarch64"
  "build-release-armhf|cmake/arm-linux-gnueabihf.cmake|"
  "build-release-i686|cmake/i686-linux-gnu.cmake|"
)
rm -rf dist
mkdir dist
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
for row in "${machines[@]}"; do
  IFS='|' read -r dir toolchain machine <<<"$row"
  quietly cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTOVRIK_TESTS=OFF \
    ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$toolchain"}
  quietly cmake --build "$dir" -j"$jobs" --target Tovrik ${machine:+tovrik_static}
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
  rm -f "$dir"/tovrik_*.deb
  (cd "$dir" && quietly cpack -G DEB)
  cp "$dir"/tovrik_"$version"_*.deb dist/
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

# Windows: statically linked, so the one .exe is all it needs.
quietly cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DTOVRIK_TESTS=OFF
quietly cmake --build build-windows --target Tovrik -j"$jobs"

# The page.
NODE_PATH=/usr/share/nodejs quietly emcmake cmake -S . -B build-web
quietly cmake --build build-web -j"$jobs"

cp build-web/tovrik.html dist/

# The sources: the commit's own files, each dated at the commit.
git -c tar.umask=0022 archive --format=tar --prefix="tovrik-$version/" HEAD | gzip -n -9 >"dist/tovrik-$version.tar.gz"

# The zip holds one folder; its texts have Windows line ends, for Notepad.
folder=tovrik-$version-windows-x86_64
mkdir "$stage/$folder"
cp build-windows/Tovrik.exe "$stage/$folder/"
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

(cd dist && sha256sum -- * >SHA256SUMS)
echo "release $version in dist/:"
(cd dist && ls -l --time-style=+ -- * | awk '{ printf "  %10d  %s\n", $5, $NF }')
