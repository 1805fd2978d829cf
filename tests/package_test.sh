#!/usr/bin/env bash
# Builds the Debian package and the source tarball from BUILD_DIR, then
# converts the bundled sample with the packaged Tovrik. In CI (CI=true, as
# root) the package is installed with dpkg -i and Tovrik is taken from PATH,
# then removed again; elsewhere the package is only unpacked into a folder.
#   bash tests/package_test.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB >/dev/null && cpack --config CPackSourceConfig.cmake >/dev/null)
deb=$(ls "$build"/tovrik_*_*.deb)
tarball=$(ls "$build"/tovrik-*.tar.gz)
tar tzf "$tarball" >"$work/sources"
dpkg -c "$deb" >"$work/contents"
# The top folder is named for the version: 1.6.0, or 1.6.0+git.<commit>
# for a build after it.
for file in CMakeLists.txt LICENSE CHANGELOG.md app/main.cpp man/Tovrik.1.in; do
  grep -Eq "^tovrik-[0-9.]+([+]git[.][0-9a-f]+)?/$file\$" "$work/sources" ||
    { echo "source tarball lacks $file" >&2; exit 1; }
done
if grep -E '/(build[^/]*|dist|node_modules|[.]git)/' "$work/sources"; then
  echo "source tarball holds build output or version-control files" >&2
  exit 1
fi
grep -q './usr/share/man/man1/Tovrik.1.gz$' "$work/contents" || { echo "package lacks the compressed man page" >&2; exit 1; }
dpkg-deb --fsys-tarfile "$deb" | tar xO ./usr/share/doc/tovrik/copyright >"$work/copyright"
grep -q '^License: Expat$' "$work/copyright" && grep -q 'Permission is hereby granted' "$work/copyright" ||
  { echo "package lacks the MIT licence as its copyright file" >&2; exit 1; }

"$build/Tovrik" samples/demo.rk "$work/expected.wav" >/dev/null
if [ "${CI:-}" = true ] && [ "$(id -u)" = 0 ]; then
  dpkg -i "$deb" >/dev/null
  trap 'dpkg -r tovrik >/dev/null; rm -rf "$work"' EXIT
  [ "$(command -v Tovrik)" = /usr/bin/Tovrik ] || { echo "Tovrik is not on PATH after dpkg -i" >&2; exit 1; }
  man -w Tovrik >/dev/null
  tovrik=Tovrik
  where="installed with dpkg -i, from PATH"
else
  dpkg -x "$deb" "$work/root"
  tovrik="$work/root/usr/bin/Tovrik"
  where="unpacked with dpkg -x (CI installs it)"
fi
"$tovrik" samples/demo.rk "$work/packaged.wav" >/dev/null
cmp "$work/expected.wav" "$work/packaged.wav"
echo "package: $(basename "$deb") $where: converts the sample byte for byte as the build does"
