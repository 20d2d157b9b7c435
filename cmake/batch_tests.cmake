# The tests of kajiyama-batch run inside kajiyama_tests: they link the batch
# library and run the built kajiyama-batch.
target_sources(kajiyama_tests PRIVATE
  ${PROJECT_SOURCE_DIR}/tests/batch/support/batch_process.cpp
  ${PROJECT_SOURCE_DIR}/tests/batch/support/json_schema.cpp
  ${PROJECT_SOURCE_DIR}/tests/batch/support/input_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/batch/support/xml_view.cpp)
target_link_libraries(kajiyama_tests PRIVATE kajiyama_batch)
target_compile_definitions(kajiyama_tests PRIVATE
  KAJIYAMA_BATCH_BINARY="$<TARGET_FILE:kajiyama-batch>"
  KAJIYAMA_DOCS="${PROJECT_SOURCE_DIR}/docs")
add_dependencies(kajiyama_tests kajiyama-batch)

# kajiyama-batch against the console program, case by case, on the input
# data files of tools/generate_cases.py (tests/batch/differential.py): 300
# cases here; with KAJIYAMA_LONG_SWEEPS=ON also 100,000 (label long:
# ctest -L long). Both programs run on the build machine.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    set(KAJIYAMA_DIFFERENTIAL
        ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/batch/differential.py
        $<TARGET_FILE:kajiyama> $<TARGET_FILE:kajiyama-batch>)
    add_test(NAME BatchDifferential.AgreesWithTheConsoleProgram
             COMMAND ${KAJIYAMA_DIFFERENTIAL} --cases 300 --workers 2)
    if(KAJIYAMA_LONG_SWEEPS)
      add_test(NAME BatchDifferential.LongRun
               COMMAND ${KAJIYAMA_DIFFERENTIAL} --cases 100000)
      set_tests_properties(BatchDifferential.LongRun PROPERTIES
                           LABELS long TIMEOUT 14400)
    endif()
  else()
    add_test(NAME BatchDifferential.NeedsPython3 COMMAND ${CMAKE_COMMAND} -E false)
  endif()
endif()

# kajiyama-batch thiessen: its room's tests and the subcommand end to end,
# in a test program of their own, so that only it loads GEOS, PROJ and
# GDAL.
if(KAJIYAMA_HAVE_THIESSEN)
  file(GLOB THIESSEN_TEST_SOURCES CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/tests/batch/thiessen/*_test.cpp
       ${PROJECT_SOURCE_DIR}/tests/batch/commands/thiessen*_test.cpp)
  add_executable(kajiyama_thiessen_tests ${THIESSEN_TEST_SOURCES}
    ${PROJECT_SOURCE_DIR}/tests/batch/support/batch_process.cpp)
  target_link_libraries(kajiyama_thiessen_tests PRIVATE kajiyama_testing
    kajiyama_batch_thiessen kajiyama_warnings GTest::gtest_main)
  target_compile_definitions(kajiyama_thiessen_tests PRIVATE
    KAJIYAMA_BATCH_BINARY="$<TARGET_FILE:kajiyama-batch>"
    KAJIYAMA_EXAMPLES="${PROJECT_SOURCE_DIR}/examples")
  add_dependencies(kajiyama_thiessen_tests kajiyama-batch
                   kajiyama-batch-thiessen)
  kajiyama_platform_tests(kajiyama_thiessen_tests)
  gtest_discover_tests(kajiyama_thiessen_tests DISCOVERY_TIMEOUT 60)
endif()
