/*
 * Reads a fixture or an example whole through readFile, from a directory that a macro fixes at
 * build time.
 */
#include "support/test_data.h"

#include "support/temp_dir.h"

namespace kajiyama::testing {

std::string dataFile(std::string_view name) {
  return readFile(std::string(KAJIYAMA_TEST_DATA) + "/" + std::string(name));
}

std::string exampleFile(std::string_view name) {
  return readFile(std::string(KAJIYAMA_EXAMPLES) + "/" + std::string(name));
}

}  // namespace kajiyama::testing
