# How the executables are linked. A run of the program is short, and loading
# and binding shared libraries is a large part of it, so by default the C++
# and GCC run-times are linked in and only the C library is shared.
#
# A static C library would still load two things from the system at run
# time, and only the ones of its own glibc version: the locale (setlocale,
# for the terminal's character set) and iconv's conversion modules (EUC-KR
# to UTF-8 on a UTF-8 terminal). A binary that is copied or packaged meets
# other glibc versions, so the C library stays shared unless
# -DKAJIYAMA_STATIC_GLIBC=ON links it in too, for a build that runs only
# where it was built. That build is a static position-independent
# executable rather than a plain static one, because the start files of a
# plain one register the unwind tables, which the first exception then sorts
# (millions of instructions, and every run ends through an exception); a
# static PIE finds them through its sorted .eh_frame_hdr like a dynamic
# program. -DKAJIYAMA_STATIC_LINK=OFF links as usual. Neither under the
# sanitizers nor in the fuzz build, whose run-times must be shared.
option(KAJIYAMA_STATIC_LINK
       "Link the executables statically (a static PIE where possible)" ON)
option(KAJIYAMA_STATIC_GLIBC
       "With KAJIYAMA_STATIC_LINK, link the C library statically too" OFF)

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
    # with Debian's compilers, and this says so for the others.
    target_compile_options(${target} PRIVATE -fPIE)
    kajiyama_layers_compile_options(PRIVATE -fPIE)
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

