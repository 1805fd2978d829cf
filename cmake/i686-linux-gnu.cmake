# 32-bit x86 (i386), with Debian's g++-i686-linux-gnu:
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake
# The programs run through the target's own loader and libraries (this
# machine has no /lib/ld-linux.so.2): natively where the kernel runs 32-bit
# x86 programs, as most x86-64 kernels do, else under qemu-i386-static.
# The loader is named under qemu too: qemu's -L would take the loader from
# /usr/i686-linux-gnu but the C library from the host's /lib32 (libc6-i386,
# through the host's ld.so.cache), and that mismatched pair spins forever in
# the child of every fork().
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TOVRIK_TRIPLE i686-linux-gnu)
set(TOVRIK_DEB_ARCH i386)
set(TOVRIK_I686_LOADER /usr/${TOVRIK_TRIPLE}/lib/ld-linux.so.2)
execute_process(COMMAND ${TOVRIK_I686_LOADER} --version RESULT_VARIABLE kernel_runs_i686 OUTPUT_QUIET ERROR_QUIET)
set(TOVRIK_EMULATOR ${TOVRIK_I686_LOADER} --library-path /usr/${TOVRIK_TRIPLE}/lib)
if(NOT kernel_runs_i686 EQUAL 0)
  list(PREPEND TOVRIK_EMULATOR qemu-i386-static)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
