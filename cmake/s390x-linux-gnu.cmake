# Big-endian 64-bit IBM Z, with Debian's g++-s390x-linux-gnu, run under qemu-user-static:
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(TOVRIK_TRIPLE s390x-linux-gnu)
set(TOVRIK_DEB_ARCH s390x)
set(TOVRIK_EMULATOR qemu-s390x-static -L /usr/${TOVRIK_TRIPLE})
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
