# 32-bit ARMv7 (armhf: Raspberry Pi 2 and later), with Debian's
# g++-arm-linux-gnueabihf, run under qemu-user-static:
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(TOVRIK_TRIPLE arm-linux-gnueabihf)
set(TOVRIK_DEB_ARCH armhf)
# The Pi 2's processor (ARMv7), the oldest this build runs on.
set(TOVRIK_EMULATOR qemu-arm-static -cpu cortex-a7 -L /usr/${TOVRIK_TRIPLE})
# GCC's notes that argument passing changed in GCC 7.1 concern linking with
# code built by older compilers, which never happens here.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
