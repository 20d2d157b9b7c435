# The Python module kajiyama, with -DKAJIYAMA_PYTHON=ON: the engine and the
# batch's libraries inside an extension module, built against Debian's
# python3 (tools/install-deps.sh pybind11-dev python3-dev). The module is a
# shared library, so the libraries it links are then built
# position-independent. It is left out of cross builds and of the sanitizer
# builds, whose run-times an interpreter doesn't load, and where pybind11 or
# Python's headers are not found.
set(KAJIYAMA_BUILD_PYTHON OFF)
if(NOT KAJIYAMA_PYTHON)
  return()
endif()
if(CMAKE_CROSSCOMPILING OR KAJIYAMA_SANITIZE OR KAJIYAMA_SANITIZE_THREAD
   OR KAJIYAMA_FUZZERS)
  message(STATUS "The Python module is not built in a cross, sanitizer or "
                 "fuzz build")
  return()
endif()

# The first python3 on PATH may be another interpreter than the system's,
# without the packages the module's users and tests need.
if(NOT DEFINED Python_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python_EXECUTABLE /usr/bin/python3 CACHE FILEPATH
      "The Python interpreter the module is built for")
endif()
find_package(Python 3 COMPONENTS Interpreter Development.Module)
if(Python_FOUND)
  find_package(pybind11 2.6 CONFIG QUIET)
endif()
if(NOT Python_FOUND OR NOT pybind11_FOUND)
  message(WARNING "Python's headers or pybind11 not found: the Python module "
                  "is not built (Debian: python3-dev pybind11-dev)")
  return()
endif()

set(KAJIYAMA_BUILD_PYTHON ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
# Where `cmake --install` puts the package, under the prefix.
set(KAJIYAMA_PYTHON_INSTALL_DIR
    "lib/python${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}/site-packages"
    CACHE STRING "The install folder of the Python package, under the prefix")
