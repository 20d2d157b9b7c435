# What differs from one target system to another: the extended type
# (cmake/extended.cmake); the file units' system calls and the standard
# streams, POSIX or Windows, are chosen in src/records/CMakeLists.txt.
include(${CMAKE_CURRENT_LIST_DIR}/extended.cmake)
