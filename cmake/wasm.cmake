# The WebAssembly build (cmake/toolchains/wasm32-emscripten.cmake): the
# layers, the batch's rooms, the module kajiyama-web.js and the page. The
# executables are not built by default here, and only the page is
# installed:
#   cmake --install build-wasm --prefix /srv/www/kajiyama
#
# CLI11 and nlohmann-json are header-only; their headers are taken from the
# build machine through a directory holding only links to them, so no other
# header of the build machine reaches the WebAssembly build.
set(_header_links "${CMAKE_BINARY_DIR}/header-only")
file(MAKE_DIRECTORY "${_header_links}")
find_path(KAJIYAMA_NLOHMANN_INCLUDE nlohmann/json.hpp NO_CMAKE_FIND_ROOT_PATH)
find_path(KAJIYAMA_CLI11_INCLUDE CLI/CLI.hpp NO_CMAKE_FIND_ROOT_PATH)
if(NOT KAJIYAMA_NLOHMANN_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found (Debian: nlohmann-json3-dev)")
endif()
file(CREATE_LINK "${KAJIYAMA_NLOHMANN_INCLUDE}/nlohmann"
     "${_header_links}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM
                           INTERFACE "${_header_links}")
# Only the batch's commands use CLI11, and the module needs none of them.
add_library(CLI11::CLI11 INTERFACE IMPORTED)
if(KAJIYAMA_CLI11_INCLUDE)
  file(CREATE_LINK "${KAJIYAMA_CLI11_INCLUDE}/CLI" "${_header_links}/CLI"
       SYMBOLIC)
  target_include_directories(CLI11::CLI11 SYSTEM INTERFACE "${_header_links}")
endif()

set(KAJIYAMA_HAVE_BATCH ON)
add_subdirectory(src/batch)
# Only what the module links is built by default.
set_target_properties(kajiyama kajiyama-batch kajiyama_batch_fit
                      kajiyama_batch_runner kajiyama_batch_commands
                      PROPERTIES EXCLUDE_FROM_ALL ON)
include(CTest)
add_subdirectory(src/wasm)
