# Every folder under src/ is one layer and one library, which links only the
# layers below it; tools/check-layers.py keeps the sources to the same
# order. kajiyama_layer(NAME SOURCES ... DEPENDS ...) makes the library
# kajiyama_NAME (an interface library when it has no sources) with what
# every layer of the project shares: the include root src/, the warnings,
# and the arithmetic that rounds exactly as written.
#
# Every library made so, in the order made, for the builds that set options
# on all of them (the fuzz targets' instrumentation, a static PIE).
set_property(GLOBAL PROPERTY KAJIYAMA_LAYER_LIBRARIES "")

function(kajiyama_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" "SOURCES;DEPENDS")
  set(target kajiyama_${name})
  if(LAYER_SOURCES)
    add_library(${target} STATIC ${LAYER_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    # No contraction into fused multiply-adds and no value-changing
    # optimisations, also in the inline arithmetic every user compiles.
    target_compile_options(${target} PUBLIC -ffp-contract=off -fno-fast-math)
    target_link_libraries(${target} PRIVATE kajiyama_warnings)
    if(LAYER_DEPENDS)
      target_link_libraries(${target} PUBLIC ${LAYER_DEPENDS})
    endif()
    set_property(GLOBAL APPEND PROPERTY KAJIYAMA_LAYER_LIBRARIES ${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${target} INTERFACE -ffp-contract=off
                                               -fno-fast-math)
    if(LAYER_DEPENDS)
      target_link_libraries(${target} INTERFACE ${LAYER_DEPENDS})
    endif()
  endif()
endfunction()

# Options for every compiled layer library.
function(kajiyama_layers_compile_options scope)
  get_property(libraries GLOBAL PROPERTY KAJIYAMA_LAYER_LIBRARIES)
  foreach(library IN LISTS libraries)
    target_compile_options(${library} ${scope} ${ARGN})
  endforeach()
endfunction()
function(kajiyama_layers_link_options scope)
  get_property(libraries GLOBAL PROPERTY KAJIYAMA_LAYER_LIBRARIES)
  foreach(library IN LISTS libraries)
    target_link_options(${library} ${scope} ${ARGN})
  endforeach()
endfunction()
