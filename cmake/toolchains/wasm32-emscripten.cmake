# WebAssembly with Debian's emscripten (package emscripten):
#   cmake -S . -B build-wasm \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/wasm32-emscripten.cmake
#   cmake --build build-wasm -j 6
# or `cmake --preset wasm`. Builds the engine as kajiyama-web.js (the
# WebAssembly inside it) and the page beside it in build-wasm/web/.
#
# Debian's emscripten has its system libraries prebuilt and its cache
# frozen: nothing is downloaded, no port is available, and EM_CACHE stays
# unset (emcmake is not needed, and its test emulator, node with an option
# Node 20 refuses, is not used). Its linker runs the JavaScript optimiser
# under node, which finds its modules only through NODE_PATH.
find_program(KAJIYAMA_EMCC emcc)
if(NOT KAJIYAMA_EMCC)
  message(FATAL_ERROR "emcc not found (Debian: tools/install-deps.sh emscripten)")
endif()
get_filename_component(_emcc_real "${KAJIYAMA_EMCC}" REALPATH)
get_filename_component(_emscripten_root "${_emcc_real}" DIRECTORY)
if(NOT EXISTS "${_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
  set(_emscripten_root /usr/share/emscripten)
endif()
include("${_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")

# Configure checks link here; the build's links go through the launcher.
if(EXISTS /usr/share/nodejs)
  set(ENV{NODE_PATH} /usr/share/nodejs)
  set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
endif()

# Header-only libraries of the build machine (nlohmann-json, CLI11) are
# looked up here; cmake/wasm.cmake hands each one to the compiler through a
# directory of links to it alone.
list(APPEND CMAKE_INCLUDE_PATH /usr/include)

# Every run ends through an exception that unwinds to its one end. The
# exceptions are WebAssembly's own (the prebuilt C++ libraries of that
# kind are there): emscripten's JavaScript exceptions take every call that
# may throw out through JavaScript and back, which makes a run twice as
# slow and the module larger. Browsers have them since 2022 (Chrome 95,
# Firefox 100, Safari 15.2), Node.js since 17.
set(CMAKE_CXX_FLAGS_INIT "-fwasm-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions")
