# 32-bit x86 (i386), with Debian's g++-i686-linux-gnu:
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake
# An x86-64 Linux kernel runs 32-bit x86 code itself, so the tests run
# natively, through the target's own dynamic loader (this machine has no
# /lib/ld-linux.so.2). Not through qemu-i386: Debian 12's hangs in the child
# of every fork(), and the tests fork to run Tovrik.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TOVRIK_TRIPLE i686-linux-gnu)
set(TOVRIK_EMULATOR /usr/${TOVRIK_TRIPLE}/lib/ld-linux.so.2 --library-path /usr/${TOVRIK_TRIPLE}/lib)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
