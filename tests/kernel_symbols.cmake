# Each decoder kernel's object file defines its one entry,
# tovrik::decodeFrames<Name>, and nothing else another file could take: no
# other global symbol and no weak or shared (COMDAT) one, which the linker
# might keep from a kernel built for an instruction set the processor may
# lack. Local symbols are the file's own and pass, and so does one shared
# symbol the compiler makes for exception tables wherever a function has
# clean-ups (as instrumented builds do): DW.ref.__gxx_personality_v0, a
# pointer to the C++ runtime's own routine, the same data in every file;
# and 32-bit x86's __x86.get_pc_thunk.<register>, the compiler's two
# instructions that read the program counter for position-independent code,
# the same in every file and free of any vector instruction.
# Run by CTest:
#   cmake -DNM=nm -DOBJECTS="a.o|b.o" -DNAMES="portable|sse2" -P kernel_symbols.cmake
string(REPLACE "|" ";" objects "${OBJECTS}")
string(REPLACE "|" ";" names "${NAMES}")
set(failed FALSE)
foreach(name IN LISTS names)
  set(object "")
  foreach(candidate IN LISTS objects)
    if(candidate MATCHES "decode_${name}\\.cpp\\.(o|obj)$")
      set(object "${candidate}")
    endif()
  endforeach()
  if(NOT object)
    message(SEND_ERROR "${name}: no object file decode_${name}.cpp.o among ${OBJECTS}")
    set(failed TRUE)
    continue()
  endif()
  string(SUBSTRING "${name}" 0 1 first)
  string(SUBSTRING "${name}" 1 -1 rest)
  string(TOUPPER "${first}" first)
  set(entry "tovrik::decodeFrames${first}${rest}(")
  execute_process(COMMAND "${NM}" -C --defined-only "${object}" OUTPUT_VARIABLE listing
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(SEND_ERROR "${name}: ${NM} failed on ${object}")
    set(failed TRUE)
    continue()
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(entries 0)
  set(others "")
  foreach(line IN LISTS lines)
    # "address type name": lower-case types are local, but w, v and u are
    # weak or unique (shared by every file that defines them).
    if(NOT line MATCHES "^[0-9a-fA-F]* *([A-Za-z?-]) (.*)$")
      continue()
    endif()
    set(type "${CMAKE_MATCH_1}")
    set(symbol "${CMAKE_MATCH_2}")
    if(type MATCHES "^[a-z]$" AND NOT type MATCHES "^[wvu]$")
      continue()
    endif()
    if(symbol STREQUAL "DW.ref.__gxx_personality_v0" OR symbol MATCHES "^__x86\\.get_pc_thunk\\.[a-z]+$")
      continue()
    endif()
    string(FIND "${symbol}" "${entry}" at)
    if(type STREQUAL "T" AND at EQUAL 0)
      math(EXPR entries "${entries} + 1")
    else()
      string(APPEND others "\n    ${type} ${symbol}")
    endif()
  endforeach()
  if(entries EQUAL 1 AND others STREQUAL "")
    message(STATUS "${name}: ${object} defines ${entry}...) and nothing else outside the file")
  else()
    message(SEND_ERROR "${name}: ${object} should define ${entry}...) once and no other global, weak or "
                       "shared symbol; it defines the entry ${entries} times and:${others}")
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "a kernel's object file defines more than its entry")
endif()
