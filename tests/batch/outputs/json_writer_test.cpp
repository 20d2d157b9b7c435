// The one way out of every JSON the batch writes.
#include "batch/outputs/json_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kajiyama::batch {
namespace {

// Strings at any depth, and keys, come out valid UTF-8: a stray byte is one
// U+FFFD, whatever else the string holds.
TEST(JsonDocument, EveryStringAndKeyAtAnyDepthIsValidUtf8) {
  const nlohmann::json value = {
      {"a", {"x\xFF", {{"k\xFE", "\xE2\x82v"}}, 1.5, nullptr}},
      {"b", "서울 \x1B"}};
  EXPECT_EQ(jsonDocument(value),
            "{\n"
            "  \"a\": [\n"
            "    \"x\xEF\xBF\xBD\",\n"
            "    {\n"
            "      \"k\xEF\xBF\xBD\": \"\xEF\xBF\xBD\xEF\xBF\xBDv\"\n"
            "    },\n"
            "    1.5,\n"
            "    null\n"
            "  ],\n"
            "  \"b\": \"서울 \\u001b\"\n"
            "}\n");
}

}  // namespace
}  // namespace kajiyama::batch
