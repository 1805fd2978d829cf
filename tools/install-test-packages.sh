#!/usr/bin/env bash
# Installs, from Debian 12's own archive, every package the tests and the
# release need (the README's second set-up command runs this, then the
# tests). Run it as root, or with sudo. One package a line, with the reason
# it is there; a package no step needs any more goes from here.
set -euo pipefail

packages=(
  cmake make g++              # build Tovrik
  libgtest-dev                # the GoogleTest suites; its sources also build them in WebAssembly and for other machines
  valgrind                    # checks memory in the command-line runs
  clang libclang-rt-14-dev    # build the fuzz targets (libFuzzer)
  clang-tidy cppcheck         # check the sources
  groff man-db                # check the man page
  dpkg-dev file               # build the Debian packages (the library-dependency step uses both) and the hardening flags (dpkg-buildflags)
  g++-mingw-w64-x86-64        # cross-compiles Tovrik.exe
  wine wine64                 # run Tovrik.exe's tests
  emscripten                  # compiles the page to WebAssembly
  nodejs                      # runs the decoder's WebAssembly tests, the page's table checks (node --test) and npm
  chromium chromium-driver python3-selenium  # drive the page's test in Chromium
  firefox-esr                 # the page's Firefox (puppeteer-core speaks WebDriver BiDi to it; Debian has no geckodriver)
  webkit2gtk-driver           # the page's WebKit: WebKitGTK's MiniBrowser and WebKitWebDriver, Safari's engine
  xvfb                        # a virtual screen for WebKitGTK, which has no headless mode
  g++-aarch64-linux-gnu       # Tovrik and its tests for 64-bit ARM, and its arm64 package
  g++-arm-linux-gnueabihf     # the same for 32-bit ARMv7 (armhf: Raspberry Pi 2 and later)
  g++-arm-linux-gnueabi       # the static ARMv6 build for every Raspberry Pi, the Pi 1 and Zero included
  g++-s390x-linux-gnu         # big-endian s390x, to prove the byte order
  g++-i686-linux-gnu          # 32-bit x86, and its i386 package
  qemu-user-static            # runs the other machines' builds (static, as the fault tests preload a library into Tovrik)
  lintian                     # Debian's own package checker, run on every .deb of the release
  diffoscope-minimal          # shows where two builds of the release differ, should they ever
)
# npm installs the page's pinned npm packages (web/package-lock.json). It is
# left out where one is there already: Node.js's own packages bring one that
# Debian's would clash with.
command -v npm >/dev/null || packages+=(npm)

apt-get update
# Only what each package needs, not what it recommends: the recommended
# packages (diffoscope's hundreds of comparison tools, R, Java, Qt) would
# double what is installed (about 1700 packages against 1000) and the time
# it takes, and no test uses them.
apt-get install -y --no-install-recommends "${packages[@]}"
