# 32-bit ARM (armhf), with Debian's g++-arm-linux-gnueabihf, run under qemu-user-static:
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(TOVRIK_TRIPLE arm-linux-gnueabihf)
set(TOVRIK_DEB_ARCH armhf)
set(TOVRIK_EMULATOR qemu-arm-static -L /usr/${TOVRIK_TRIPLE})
# GCC's notes that argument passing changed in GCC 7.1 concern linking with
# code built by older compilers, which never happens here.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
