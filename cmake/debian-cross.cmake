# Shared by the Linux cross toolchains beside it (aarch64, armhf, s390x,
# i686), each of which sets TOVRIK_TRIPLE, CMAKE_SYSTEM_PROCESSOR and
# TOVRIK_EMULATOR first. Debian's g++-<triple> compiles; the target's own
# libraries are under /usr/<triple>; CTest runs every test program through
# the emulator, and the tests run Tovrik through it too (TOVRIK_TEST_WRAPPER,
# set in tests/CMakeLists.txt), since this machine cannot start a foreign
# binary by itself; tests/cross_test.sh reads the emulator back from the
# cache to run Tovrik the same way. GoogleTest is compiled for the target
# from the sources Debian's libgtest-dev ships in /usr/src/googletest.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${TOVRIK_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TOVRIK_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${TOVRIK_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TOVRIK_EMULATOR})
set(TOVRIK_EMULATOR "${TOVRIK_EMULATOR}" CACHE INTERNAL "How this machine runs the target's programs")
