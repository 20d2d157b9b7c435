# The process's standard streams: one source per platform beside the
# portable declaration in src/records/process_streams.h.
if(WIN32)
  target_sources(kajiyama_core PRIVATE src/records/process_streams_windows.cpp)
else()
  target_sources(kajiyama_core PRIVATE src/records/process_streams_posix.cpp)
endif()
