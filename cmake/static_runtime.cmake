# The C++ and GCC run-time libraries linked into the executables: a run of
# the program is short, and loading and binding the shared libstdc++ costs a
# large part of it. The C library stays shared: a fully static binary pays
# far more for registering its unwind tables at the first exception, and
# every run ends through one.
option(KAJIYAMA_STATIC_RUNTIME
       "Link libstdc++ and libgcc statically into the executables" ON)

function(kajiyama_static_runtime target)
  if(KAJIYAMA_STATIC_RUNTIME AND NOT KAJIYAMA_SANITIZE
     AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

kajiyama_static_runtime(kajiyama)
