# 32-bit ARM for every Raspberry Pi: ARMv6 code, which the Pi 1 and Zero's
# ARM1176 runs, as does every later ARM processor, with Debian's
# g++-arm-linux-gnueabi (armel), run under qemu-user-static. The release
# links it statically, so it runs on any 32-bit ARM Linux whatever its
# libraries:
#   cmake -S . -B build-armel -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(TOVRIK_TRIPLE arm-linux-gnueabi)
set(TOVRIK_DEB_ARCH armel)
# ARMv6 rather than armel's ARMv5TE: ARMv6 has the exclusive loads and stores
# that make a pointer's atomics lock-free, which the signal handler needs.
# Given as options of their own, so compiler flags given on the command
# line (the release's hardening) do not replace them.
set(TOVRIK_TARGET_OPTIONS -march=armv6)
# The Pi 1 and Zero's processor, so a test run under qemu shows it runs there.
set(TOVRIK_EMULATOR qemu-arm-static -cpu arm1176 -L /usr/${TOVRIK_TRIPLE})
# GCC's notes that argument passing changed in GCC 7.1 concern linking with
# code built by older compilers, which never happens here.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
