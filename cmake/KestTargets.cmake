# Helpers that give every target of ours the same flags.

set(KEST_WARNINGS -Wall -Wextra)
set(KEST_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
# A test program's own sources: the address checks only. The libraries and
# programs a test runs keep both sanitizers; the undefined-behaviour checks
# in GoogleTest's assertion code cost a third of a test file's compile time.
set(KEST_TEST_SANITIZER_FLAGS -fsanitize=address -fno-omit-frame-pointer)

# kest_defaults(<target> [TEST]): warnings, sanitizers, include root. TEST:
# a test program's sources (KEST_TEST_SANITIZER_FLAGS), linked with both.
function(kest_defaults target)
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  target_compile_options(${target} PRIVATE ${KEST_WARNINGS})
  if(KEST_SANITIZE)
    set(_flags ${KEST_SANITIZER_FLAGS})
    if(ARGV1 STREQUAL "TEST")
      set(_flags ${KEST_TEST_SANITIZER_FLAGS})
    endif()
    # Line tables are all the sanitizers' reports need, and far less to
    # write and link than full debug information (comes after -g, so wins).
    target_compile_options(${target} PRIVATE ${_flags} -g1)
    target_link_options(${target} PRIVATE ${KEST_SANITIZER_FLAGS})
  endif()
endfunction()

# kest_pixel_loops(<target>): a library whose pixel loops the programs spend
# most of their time in, optimised in a Debug build too: the suite's window
# tests run the programs under the sanitizers, which still check it, in a
# fraction of the time.
function(kest_pixel_loops target)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -O2)
    set_target_properties(${target} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# Every test program uses one precompiled GoogleTest header, made once.
# Its definitions are the ones SDL's users get, set on every test program
# too, so the header fits them all.
set(KEST_TEST_DEFINES _GNU_SOURCE=1 _REENTRANT)
function(kest_test_pch name)
  if(NOT KEST_TEST_PCH)
    return()
  endif()
  if(NOT TARGET kest_test_pch)
    add_library(kest_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/testpch.cpp)
    target_link_libraries(kest_test_pch PRIVATE GTest::gtest)
    target_compile_definitions(kest_test_pch PRIVATE ${KEST_TEST_DEFINES})
    target_precompile_headers(kest_test_pch PRIVATE
      <gtest/gtest.h> <functional> <map> <memory> <string> <vector>)
    kest_defaults(kest_test_pch TEST)
  endif()
  target_precompile_headers(${name} REUSE_FROM kest_test_pch)
endfunction()

# Every library of ours reuses one precompiled header of the standard
# headers most of our sources include, made once: parsing them is about half
# of a source's compile. The definitions are the test programs' (g++ defines
# _GNU_SOURCE itself), so the header fits every library. A source built
# with other options (the pixel loops' -O2) reads the headers as text.
function(kest_library_pch name)
  if(NOT KEST_LIBRARY_PCH)
    return()
  endif()
  if(NOT TARGET kest_library_pch)
    add_library(kest_library_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/librarypch.cpp)
    target_compile_definitions(kest_library_pch PRIVATE ${KEST_TEST_DEFINES})
    target_precompile_headers(kest_library_pch PRIVATE
      <algorithm> <cmath> <cstdlib> <filesystem> <functional> <map> <memory> <sstream> <string> <vector>)
    kest_defaults(kest_library_pch)
  endif()
  target_compile_definitions(${name} PRIVATE ${KEST_TEST_DEFINES})
  target_precompile_headers(${name} REUSE_FROM kest_library_pch)
endfunction()

# kest_library(<name> SOURCES ... [DEPS ...] [PUBLIC_DEPS ...])
# A static library of one module; headers are included from the source root
# as "kest/utils/string/string.h".
function(kest_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} ${A_DEPS})
  if(KEST_SANITIZE)
    target_link_options(${name} INTERFACE ${KEST_SANITIZER_FLAGS})
  endif()
  kest_defaults(${name})
  kest_library_pch(${name})
endfunction()

# kest_test(<name> [NEEDS_DISPLAY] SOURCES ... [DEPS ...] [DEFINES ...]
#           [PROGRAMS ...] [PROPERTIES ...] [WORKING_DIRECTORY dir]
#           [SECONDS s]):
# one GoogleTest program, its cases discovered by CTest. DEFINES are its
# compile definitions, PROGRAMS the targets it runs (built before it).
# SECONDS: about how long its longest case takes on two busy cores.
# Everything a test needs is said here: with tests off there is no target
# to add to afterwards.
function(kest_test name)
  if(NOT KEST_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "NEEDS_DISPLAY" "WORKING_DIRECTORY;SECONDS" "SOURCES;DEPS;DEFINES;PROGRAMS;PROPERTIES" ${ARGN})
  # A work tree shared by several people may hold a module whose tests are
  # still being written: with KEST_SKIP_INCOMPLETE such a test is left out.
  if(KEST_SKIP_INCOMPLETE)
    foreach(_src ${A_SOURCES})
      if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_src})
        message(WARNING "kest_test(${name}): ${_src} missing, test left out")
        return()
      endif()
    endforeach()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE ${KEST_TEST_DEFINES})
  kest_test_pch(${name})
  if(A_DEFINES)
    target_compile_definitions(${name} PRIVATE ${A_DEFINES})
  endif()
  if(A_PROGRAMS)
    add_dependencies(${name} ${A_PROGRAMS})
  endif()
  kest_defaults(${name} TEST)
  if(NOT A_WORKING_DIRECTORY)
    set(A_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  # Tests with a window each start an X server of their own (UseOwnDisplay),
  # so they run side by side; the label lets a run pick them out.
  if(A_NEEDS_DISPLAY)
    list(APPEND A_PROPERTIES LABELS window)
  endif()
  # A parallel run starts the costliest cases first, so that the long ones
  # do not end it alone on an idle machine. A run's own timings take over
  # where no cost is given: window cases, the long ones, have one, as a
  # fresh tree has no timings yet.
  if(NOT A_SECONDS AND A_NEEDS_DISPLAY)
    set(A_SECONDS 20)
  endif()
  if(A_SECONDS)
    list(APPEND A_PROPERTIES COST ${A_SECONDS})
  endif()
  # Plain case names ("Suite/Test.Case/Param", without the parameter's
  # printed value): CTest keeps timings only of names without spaces.
  gtest_discover_tests(${name} WORKING_DIRECTORY ${A_WORKING_DIRECTORY}
    DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ${A_PROPERTIES})
endfunction()
