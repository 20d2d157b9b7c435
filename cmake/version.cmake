# The version of project() is the only one: kajiyama --version, the manual
# page's footer and the packages all take it from there.
configure_file(${PROJECT_SOURCE_DIR}/cmake/kajiyama_version.h.in
               ${PROJECT_BINARY_DIR}/generated/kajiyama_version.h @ONLY)
