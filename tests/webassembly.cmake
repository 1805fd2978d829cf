# The decoder's tests in WebAssembly (included by the top-level
# CMakeLists.txt in the emscripten build): tests/decoder_test.cpp compiled
# by emcc against the very decoder library the page links, SIMD flags and
# all, and run under node. They hold every kernel the page can run, the
# WebAssembly one above all, to the plain reference decoder. GoogleTest is
# compiled by emcc from the sources Debian's libgtest-dev ships, as the
# cross builds do.
if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "The WebAssembly decoder tests need GoogleTest's sources: install the Debian package libgtest-dev")
  endif()
  message(STATUS "GoogleTest's sources not found: the WebAssembly decoder tests are off (install libgtest-dev)")
  return()
endif()
find_program(NODE node)
if(NOT NODE)
  message(FATAL_ERROR "The WebAssembly decoder tests run under node (Debian package nodejs)")
endif()

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# The page's module has no threads, and neither has this one.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_executable(tovrik_decoder_tests tests/decoder_test.cpp tests/guarded_bytes.cpp)
target_link_libraries(tovrik_decoder_tests PRIVATE tovrik_adpcm gtest gtest_main)
set_target_properties(tovrik_decoder_tests PROPERTIES SUFFIX ".js")
if(TOVRIK_NODE_PATH)
  set_property(TARGET tovrik_decoder_tests PROPERTY RULE_LAUNCH_LINK
               "${CMAKE_COMMAND} -E env NODE_PATH=${TOVRIK_NODE_PATH}")
endif()
# One file (this emscripten's node loader fetches a separate .wasm by URL,
# which node refuses for a path); memory that grows by exactly what is asked
# (the test that puts a stream at the end of memory grows it each time);
# and the page's own checked 1 MiB stack, so a kernel's scratch memory is
# tried in the room it gets there.
target_link_options(tovrik_decoder_tests PRIVATE
  -sENVIRONMENT=node
  -sSINGLE_FILE=1
  -sALLOW_MEMORY_GROWTH=1
  -sMEMORY_GROWTH_GEOMETRIC_STEP=0
  -sTOTAL_STACK=1MB
  -sSTACK_OVERFLOW_CHECK=1)
add_test(NAME decoder_in_webassembly COMMAND ${NODE} $<TARGET_FILE:tovrik_decoder_tests>)
