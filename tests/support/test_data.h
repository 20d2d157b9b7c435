// The bytes of the fixtures under tests/data and of the example watersheds
// under examples/, by file name.
#pragma once

#include <string>
#include <string_view>

namespace kajiyama::testing {

std::string dataFile(std::string_view name);
std::string exampleFile(std::string_view name);

}  // namespace kajiyama::testing
