# The extended type every calculation runs in. Where `long double` is the
# x87 80-bit format (64-bit significand, 15-bit exponent) it is used as is;
# elsewhere, or with KAJIYAMA_SOFT_EXTENDED=ON, the software type of
# src/arithmetic/soft_extended.h, in integer operations alone, with the same
# significand, exponent range, denormals and rounding. It needs no library.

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

if(KAJIYAMA_SOFT_EXTENDED OR NOT KAJIYAMA_LONG_DOUBLE_IS_X87)
  set(KAJIYAMA_EXTENDED_KIND soft)
else()
  set(KAJIYAMA_EXTENDED_KIND x87)
endif()
message(STATUS "Extended: ${KAJIYAMA_EXTENDED_KIND}")

# Applied to the arithmetic layer (and through it to every layer above).
function(kajiyama_use_extended target)
  get_target_property(type ${target} TYPE)
  set(scope PUBLIC)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  endif()
  if(KAJIYAMA_EXTENDED_KIND STREQUAL "soft")
    target_compile_definitions(${target} ${scope} KAJIYAMA_SOFT_EXTENDED=1)
  endif()
endfunction()

# The check of the software type against the x87 hardware, built into the
# test program `target` where the hardware is there to check against.
option(KAJIYAMA_LONG_SWEEPS
       "Register the long sweeps with ctest (label long_sweep)" OFF)
function(kajiyama_extended_check target)
  if(KAJIYAMA_LONG_DOUBLE_IS_X87)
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
