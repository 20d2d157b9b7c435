# What differs from one target system to another: the extended type
# (cmake/extended.cmake) and the file units' system calls, POSIX or Windows.
include(${CMAKE_CURRENT_LIST_DIR}/extended.cmake)

function(kajiyama_platform target)
  kajiyama_use_extended(${target})
  if(WIN32)
    target_sources(${target} PRIVATE
                   ${PROJECT_SOURCE_DIR}/src/records/system_files_windows.cpp)
    # 64-bit file offsets in the C run-time's calls.
    target_compile_definitions(${target} PUBLIC _FILE_OFFSET_BITS=64)
  else()
    target_sources(${target} PRIVATE
                   ${PROJECT_SOURCE_DIR}/src/records/system_files_posix.cpp)
  endif()
endfunction()
