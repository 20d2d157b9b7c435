# How the executables are linked. A run of the program is short, and loading
# and binding shared libraries is a large part of it, so by default the C++
# and GCC run-times are linked in, and on Linux the C library too.
#
# With the C library linked in, the program loads nothing from the system
# at run time but the locale, and that only when standard output is a
# terminal (setlocale, for the terminal's character set); the conversion to
# UTF-8 goes through the program's own KS X 1001 table. A locale that the
# linked-in C library can't read counts as no UTF-8 locale, so the console
# then gets the EUC-KR bytes as they are. -DKAJIYAMA_STATIC_GLIBC=OFF keeps
# the C library shared.
#
# The static build is a static position-independent executable rather than
# a plain static one, because the start files of a plain one register the
# unwind tables, which the first exception then sorts (millions of
# instructions, and every run ends through an exception); a static PIE finds
# them through its sorted .eh_frame_hdr like a dynamic program.
# -DKAJIYAMA_STATIC_LINK=OFF links as usual. Neither under the sanitizers
# nor in the fuzz build, whose run-times must be shared; a cross toolchain's
# file says how its build links.
set(KAJIYAMA_STATIC_GLIBC_DEFAULT OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
  set(KAJIYAMA_STATIC_GLIBC_DEFAULT ON)
endif()
option(KAJIYAMA_STATIC_LINK
       "Link the executables statically (a static PIE where possible)" ON)
option(KAJIYAMA_STATIC_GLIBC
       "With KAJIYAMA_STATIC_LINK, link the C library statically too"
       ${KAJIYAMA_STATIC_GLIBC_DEFAULT})

set(KAJIYAMA_LINK_STATICALLY ${KAJIYAMA_STATIC_LINK})
if(KAJIYAMA_SANITIZE OR KAJIYAMA_SANITIZE_THREAD OR KAJIYAMA_FUZZERS)
  set(KAJIYAMA_LINK_STATICALLY OFF)
endif()

include(CheckLinkerFlag)
if(KAJIYAMA_LINK_STATICALLY)
  if(KAJIYAMA_STATIC_GLIBC)
    check_linker_flag(CXX -static-pie KAJIYAMA_HAS_STATIC_PIE)
  endif()
  check_linker_flag(CXX "-static-libstdc++;-static-libgcc"
                    KAJIYAMA_HAS_STATIC_RUNTIME)
  check_linker_flag(CXX "-Wl,--as-needed" KAJIYAMA_HAS_AS_NEEDED)
endif()

function(kajiyama_static_link target)
  if(NOT KAJIYAMA_LINK_STATICALLY)
    return()
  endif()
  if(KAJIYAMA_STATIC_GLIBC AND KAJIYAMA_HAS_STATIC_PIE)
    # Everything linked in must be position-independent; so it is by default
    # with Debian's compilers, and this says so for the others. A build that
    # makes everything position-independent for a shared library (the Python
    # module) has its libraries built with -fPIC already, which serves too.
    target_compile_options(${target} PRIVATE -fPIE)
    if(NOT CMAKE_POSITION_INDEPENDENT_CODE)
      kajiyama_layers_compile_options(PRIVATE -fPIE)
    endif()
    target_link_options(${target} PRIVATE -static-pie)
  elseif(KAJIYAMA_HAS_STATIC_RUNTIME)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    # The compiler driver names the maths library for every C++ program;
    # the console program calls nothing in it, so it is not loaded.
    if(KAJIYAMA_HAS_AS_NEEDED AND NOT WIN32)
      target_link_options(${target} PRIVATE -Wl,--as-needed)
    endif()
  endif()
endfunction()

