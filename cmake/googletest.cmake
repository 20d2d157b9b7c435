# GoogleTest for a cross build: Debian's sources in /usr/src/googletest
# built for the target (a native build finds the installed package). Cross-built
# tests are listed when ctest runs, under the target's emulator.
if(CMAKE_CROSSCOMPILING AND BUILD_TESTING)
  set(KAJIYAMA_GOOGLETEST_SOURCE /usr/src/googletest
      CACHE PATH "GoogleTest sources to build for the target")
  if(NOT EXISTS ${KAJIYAMA_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR
            "GoogleTest sources not found in ${KAJIYAMA_GOOGLETEST_SOURCE}: install googletest")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KAJIYAMA_GOOGLETEST_SOURCE}
                   ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Not this project's code: its own flags, none of this project's warnings.
  set_property(TARGET gtest gtest_main PROPERTY COMPILE_OPTIONS -w)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()

# What the test support library `target` (runs of the program, temporary
# directories) needs of the platform: the emulator that starts the program
# under test (a cross-built test program running under qemu-user can't start
# a target binary itself), and on Windows its own runs and directories.
function(kajiyama_platform_testing target)
  if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR
     AND NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
    list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 _emulator)
    target_compile_definitions(${target} PUBLIC
                               KAJIYAMA_EMULATOR="${_emulator}")
  endif()
  if(WIN32)
    target_sources(${target} PRIVATE
                   ${PROJECT_SOURCE_DIR}/tests/support/temp_dir_windows.cpp
                   ${PROJECT_SOURCE_DIR}/tests/support/program_run_windows.cpp)
  endif()
endfunction()

# The test program `target`: the check of the extended type.
function(kajiyama_platform_tests target)
  kajiyama_extended_tests(${target})
endfunction()
