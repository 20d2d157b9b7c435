# The libraries of kajiyama-batch thiessen: GEOS (its reentrant C API),
# PROJ (transformations and the geodesic API) and GDAL/OGR (the boundary's
# file). KAJIYAMA_HAVE_THIESSEN says whether all three were found; without
# them everything else builds as before. Debian: libgeos-dev libproj-dev,
# and libgdal-dev or, as tools/install-deps.sh does it, libgdal32 with the
# headers of libgdal-dev unpacked into .deps/libgdal-dev.
#
# GEOS and PROJ come with CMake config packages. GDAL's config package
# looks for every library GDAL was built with, so where it is not found (or
# libgdal-dev is not installed) the header and the library are taken as
# they are.
set(KAJIYAMA_HAVE_THIESSEN OFF)
find_package(GEOS CONFIG QUIET)
find_package(PROJ CONFIG QUIET)
find_package(GDAL CONFIG QUIET)
if(NOT TARGET GDAL::GDAL)
  set(_gdal_unpacked ${PROJECT_SOURCE_DIR}/.deps/libgdal-dev/usr)
  find_path(KAJIYAMA_GDAL_INCLUDE gdal.h
            HINTS ${_gdal_unpacked}/include PATH_SUFFIXES gdal)
  file(GLOB _gdal_unpacked_lib LIST_DIRECTORIES true ${_gdal_unpacked}/lib/*)
  find_library(KAJIYAMA_GDAL_LIBRARY gdal HINTS ${_gdal_unpacked_lib})
  if(KAJIYAMA_GDAL_INCLUDE AND KAJIYAMA_GDAL_LIBRARY)
    add_library(GDAL::GDAL UNKNOWN IMPORTED)
    set_target_properties(GDAL::GDAL PROPERTIES
      IMPORTED_LOCATION "${KAJIYAMA_GDAL_LIBRARY}"
      INTERFACE_INCLUDE_DIRECTORIES "${KAJIYAMA_GDAL_INCLUDE}")
  endif()
endif()
if(TARGET GEOS::geos_c AND TARGET PROJ::proj AND TARGET GDAL::GDAL AND
   GEOS_VERSION VERSION_GREATER_EQUAL 3.10 AND
   PROJ_VERSION VERSION_GREATER_EQUAL 8)
  set(KAJIYAMA_HAVE_THIESSEN ON)
  get_target_property(_gdal_include GDAL::GDAL INTERFACE_INCLUDE_DIRECTORIES)
  message(STATUS "kajiyama-batch thiessen: GEOS ${GEOS_VERSION}, "
                 "PROJ ${PROJ_VERSION}, GDAL in ${_gdal_include}")
else()
  message(STATUS "kajiyama-batch thiessen is not built: GEOS 3.10, PROJ 8 "
                 "or GDAL not found (tools/install-deps.sh installs them)")
endif()
