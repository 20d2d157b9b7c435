# How the executables are linked. A run of the program is short, and loading
# and binding shared libraries is a large part of it, so by default they are
# linked as a static position-independent executable: no dynamic loader, no
# shared C or C++ library. It is a static PIE rather than a plain static
# executable because the start files of a plain one register the unwind
# tables, which the first exception then sorts (millions of instructions,
# and every run ends through an exception); a static PIE finds them through
# its sorted .eh_frame_hdr like a dynamic program. Where the toolchain can't
# link a static PIE, only libstdc++ and libgcc are linked statically.
# Not under the sanitizers or in the fuzz build, whose run-times must be
# shared. -DKAJIYAMA_STATIC_LINK=OFF links as usual, for instance for code
# that needs the shared C library at run time, such as iconv's conversion
# modules.
option(KAJIYAMA_STATIC_LINK
       "Link the executables statically (a static PIE where possible)" ON)

set(KAJIYAMA_LINK_STATICALLY ${KAJIYAMA_STATIC_LINK})
if(KAJIYAMA_SANITIZE OR KAJIYAMA_SANITIZE_THREAD OR KAJIYAMA_FUZZERS)
  set(KAJIYAMA_LINK_STATICALLY OFF)
endif()

include(CheckLinkerFlag)
if(KAJIYAMA_LINK_STATICALLY)
  check_linker_flag(CXX -static-pie KAJIYAMA_HAS_STATIC_PIE)
  check_linker_flag(CXX "-static-libstdc++;-static-libgcc"
                    KAJIYAMA_HAS_STATIC_RUNTIME)
endif()

function(kajiyama_static_link target)
  if(NOT KAJIYAMA_LINK_STATICALLY)
    return()
  endif()
  if(KAJIYAMA_HAS_STATIC_PIE)
    # Everything linked in must be position-independent; so it is by default
    # with Debian's compilers, and this says so for the others.
    target_compile_options(${target} PRIVATE -fPIE)
    target_compile_options(kajiyama_core PRIVATE -fPIE)
    target_link_options(${target} PRIVATE -static-pie)
  elseif(KAJIYAMA_HAS_STATIC_RUNTIME)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

kajiyama_static_link(kajiyama)
