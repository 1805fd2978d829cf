# 64-bit ARM, with Debian's g++-aarch64-linux-gnu, run under qemu-user-static:
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TOVRIK_TRIPLE aarch64-linux-gnu)
set(TOVRIK_DEB_ARCH arm64)
set(TOVRIK_EMULATOR qemu-aarch64-static -L /usr/${TOVRIK_TRIPLE})
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
