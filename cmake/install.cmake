# Installation and packages.
#
#   cmake --install build --prefix /opt/kajiyama
#   cd build && cpack -G DEB      (Windows builds: cpack -G ZIP)
#
# Installed: the programs in bin/, the manual page kajiyama(1), and under
# share/doc/kajiyama the README, the user guide, the licence, the change log
# and the example watershed; tools/report-pdf.sh as
# share/kajiyama/report-pdf.sh. With kajiyama-batch (KAJIYAMA_HAVE_BATCH)
# also its manual page kajiyama-batch(1), its guides batch.md and
# workflow.md, the JSON Schema of its results and the example's rainfall
# table and observed flows (examples/*.csv), which its workflow starts from.
#
# Another program is installed by adding its target to
# KAJIYAMA_INSTALLED_PROGRAMS before this file is included; for
# kajiyama-batch, in src/batch/CMakeLists.txt:
#
#   list(APPEND KAJIYAMA_INSTALLED_PROGRAMS kajiyama-batch)
#   set(KAJIYAMA_INSTALLED_PROGRAMS ${KAJIYAMA_INSTALLED_PROGRAMS} PARENT_SCOPE)
#
# (or the same list(APPEND ...) line here), its manual page, if any, to
# KAJIYAMA_PAGE_SOURCES below (docs/<program>.1, with @PROJECT_VERSION@ in
# its footer), and its files to .ci/expected-install.txt, which CI compares
# with what `cmake --install` puts into a scratch prefix and with the files
# of the Debian package.
include(GNUInstallDirs)

list(APPEND KAJIYAMA_INSTALLED_PROGRAMS kajiyama)
list(REMOVE_DUPLICATES KAJIYAMA_INSTALLED_PROGRAMS)
install(TARGETS ${KAJIYAMA_INSTALLED_PROGRAMS}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Each page names the version of this build in its footer.
set(KAJIYAMA_PAGE_SOURCES kajiyama.1)
if(KAJIYAMA_HAVE_BATCH)
  list(APPEND KAJIYAMA_PAGE_SOURCES kajiyama-batch.1)
endif()
foreach(page IN LISTS KAJIYAMA_PAGE_SOURCES)
  configure_file(${PROJECT_SOURCE_DIR}/docs/${page}
                 ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
  list(APPEND KAJIYAMA_MANUAL_PAGES ${PROJECT_BINARY_DIR}/man/${page})
endforeach()
install(FILES ${KAJIYAMA_MANUAL_PAGES}
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES
          ${PROJECT_SOURCE_DIR}/README.md
          ${PROJECT_SOURCE_DIR}/CHANGELOG.md
          ${PROJECT_SOURCE_DIR}/LICENSE
          ${PROJECT_SOURCE_DIR}/docs/user-guide.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES
          ${PROJECT_SOURCE_DIR}/examples/README.md
          ${PROJECT_SOURCE_DIR}/examples/hantan.dat
          ${PROJECT_SOURCE_DIR}/examples/hantan.out
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
if(KAJIYAMA_HAVE_BATCH)
  install(FILES
            ${PROJECT_SOURCE_DIR}/docs/batch.md
            ${PROJECT_SOURCE_DIR}/docs/workflow.md
            ${PROJECT_SOURCE_DIR}/docs/batch-run.schema.json
            ${PROJECT_SOURCE_DIR}/docs/evaluate.schema.json
            ${PROJECT_SOURCE_DIR}/docs/calibrate.schema.json
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The rainfall table, the observed flows, the gauges and the boundary of
  # the example.
  file(GLOB KAJIYAMA_EXAMPLE_TABLES CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/examples/*.csv
       ${PROJECT_SOURCE_DIR}/examples/*.geojson)
  install(FILES ${KAJIYAMA_EXAMPLE_TABLES}
          DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/report-pdf.sh
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kajiyama)

set(CPACK_PACKAGE_NAME kajiyama)
set(CPACK_PACKAGE_VENDOR "The kajiyama authors")
set(CPACK_PACKAGE_CONTACT "The kajiyama authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "kajiyama asks for an input data file with the monthly rainfall of the
rain gauges of a watershed's Thiessen network and writes an EUC-KR report
of the area rainfall, the modified rainfall, the runoff height and the
monthly discharge and volume.
kajiyama-batch runs many input data files at once without the dialogue,
each report byte for byte the console program's, with CSV, JSON and SVG
results; it also checks input data files, makes them from UTF-8 text or a
rainfall table, compares the computed discharge with observed flows and
fits the watershed coefficient K to them.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What tools/report-pdf.sh needs.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "librsvg2-bin, fonts-nanum-coding")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_ARCHIVE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows")
else()
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
