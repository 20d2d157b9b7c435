# The extended type every calculation runs in. Where `long double` is the
# x87 80-bit format (64-bit significand, 15-bit exponent) it is used as is;
# elsewhere, or with KAJIYAMA_SOFT_EXTENDED=ON, a software type built on
# Boost.Multiprecision's cpp_bin_float with the same significand, exponent
# range and rounding.
#
# Boost is header-only here. Its headers are found on the build machine and
# handed to a cross compiler through a directory holding only a link to
# them, so no other header of the build machine reaches the target build.
# Boost before 1.81 is refused: 1.74's cpp_bin_float rounds an addition or a
# subtraction one unit off when the exponents differ by exactly 65.

option(KAJIYAMA_SOFT_EXTENDED
       "Use the software extended type even where long double is x87" OFF)

include(CheckCXXSourceCompiles)
check_cxx_source_compiles([=[
#include <limits>
static_assert(std::numeric_limits<long double>::radix == 2 &&
              std::numeric_limits<long double>::digits == 64 &&
              std::numeric_limits<long double>::max_exponent == 16384 &&
              std::numeric_limits<long double>::min_exponent == -16381,
              "not the x87 format");
int main() { return 0; }
]=] KAJIYAMA_LONG_DOUBLE_IS_X87)

set(KAJIYAMA_MINIMUM_BOOST 108100)

find_path(KAJIYAMA_BOOST_INCLUDE boost/multiprecision/cpp_bin_float.hpp
          NO_CMAKE_FIND_ROOT_PATH)
set(KAJIYAMA_BOOST_USABLE OFF)
set(KAJIYAMA_BOOST_PROBLEM "Boost.Multiprecision headers not found")
if(KAJIYAMA_BOOST_INCLUDE)
  file(STRINGS "${KAJIYAMA_BOOST_INCLUDE}/boost/version.hpp" _boost_line
       REGEX "^#define BOOST_VERSION [0-9]+")
  string(REGEX MATCH "[0-9]+$" KAJIYAMA_BOOST_VERSION "${_boost_line}")
  if(KAJIYAMA_BOOST_VERSION LESS KAJIYAMA_MINIMUM_BOOST)
    set(KAJIYAMA_BOOST_PROBLEM
        "Boost ${KAJIYAMA_BOOST_VERSION} in ${KAJIYAMA_BOOST_INCLUDE} is older than 1.81 (its cpp_bin_float adds and subtracts one unit off when the exponents differ by exactly 65); install libboost1.81-dev")
  else()
    set(KAJIYAMA_BOOST_USABLE ON)
  endif()
endif()

add_library(kajiyama_boost INTERFACE)
if(KAJIYAMA_BOOST_USABLE)
  if(CMAKE_CROSSCOMPILING)
    set(_boost_link_dir "${CMAKE_BINARY_DIR}/boost-headers")
    file(MAKE_DIRECTORY "${_boost_link_dir}")
    file(CREATE_LINK "${KAJIYAMA_BOOST_INCLUDE}/boost"
         "${_boost_link_dir}/boost" SYMBOLIC)
    target_include_directories(kajiyama_boost SYSTEM
                               INTERFACE "${_boost_link_dir}")
  else()
    target_include_directories(kajiyama_boost SYSTEM
                               INTERFACE "${KAJIYAMA_BOOST_INCLUDE}")
  endif()
endif()

if(KAJIYAMA_SOFT_EXTENDED OR NOT KAJIYAMA_LONG_DOUBLE_IS_X87)
  if(NOT KAJIYAMA_BOOST_USABLE)
    message(FATAL_ERROR
            "The software extended type needs Boost 1.81 or later: ${KAJIYAMA_BOOST_PROBLEM}")
  endif()
  set(KAJIYAMA_EXTENDED_KIND soft)
else()
  set(KAJIYAMA_EXTENDED_KIND x87)
  if(NOT KAJIYAMA_BOOST_USABLE)
    message(STATUS
            "The check of the software extended type against x87 is not built: ${KAJIYAMA_BOOST_PROBLEM}")
  endif()
endif()
message(STATUS "Extended: ${KAJIYAMA_EXTENDED_KIND}")

# Applied to the arithmetic layer (and through it to every layer above).
function(kajiyama_use_extended target)
  get_target_property(type ${target} TYPE)
  set(scope PUBLIC)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  endif()
  target_link_libraries(${target} ${scope} kajiyama_boost)
  if(KAJIYAMA_EXTENDED_KIND STREQUAL "soft")
    target_compile_definitions(${target} ${scope} KAJIYAMA_SOFT_EXTENDED=1)
  endif()
endfunction()

# The check of the software type against the x87 hardware, built into the
# test program `target` where both types exist.
option(KAJIYAMA_LONG_SWEEPS
       "Register the long sweeps with ctest (label long_sweep)" OFF)
function(kajiyama_extended_check target)
  if(KAJIYAMA_LONG_DOUBLE_IS_X87 AND KAJIYAMA_BOOST_USABLE)
    target_compile_definitions(${target} PRIVATE KAJIYAMA_CHECK_SOFT_EXTENDED=1)
  endif()
endfunction()
function(kajiyama_extended_tests target)
  kajiyama_extended_check(${target})
  if(KAJIYAMA_LONG_SWEEPS)
    add_test(NAME long_sweeps
             COMMAND ${target} --gtest_filter=*LongSweep*)
    set_tests_properties(long_sweeps PROPERTIES
                         LABELS long_sweep
                         ENVIRONMENT KAJIYAMA_LONG_SWEEPS=1)
  endif()
endfunction()
