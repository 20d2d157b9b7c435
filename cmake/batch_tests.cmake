# The tests of kajiyama-batch run inside kajiyama_tests: they link the batch
# library and run the built kajiyama-batch.
target_sources(kajiyama_tests PRIVATE
  ${PROJECT_SOURCE_DIR}/tests/batch/support/batch_process.cpp
  ${PROJECT_SOURCE_DIR}/tests/batch/support/json_schema.cpp
  ${PROJECT_SOURCE_DIR}/tests/batch/support/input_fixture.cpp)
target_link_libraries(kajiyama_tests PRIVATE kajiyama_batch)
target_compile_definitions(kajiyama_tests PRIVATE
  KAJIYAMA_BATCH_BINARY="$<TARGET_FILE:kajiyama-batch>"
  KAJIYAMA_DOCS="${PROJECT_SOURCE_DIR}/docs")
add_dependencies(kajiyama_tests kajiyama-batch)
