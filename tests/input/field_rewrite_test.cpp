// Fields rewritten in an input data file: only their columns change, the
// line ends and the bytes around them stay.
#include "input/field_rewrite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kajiyama::testing {
namespace {

using input::FieldRewrite;

TEST(FieldRewriteTest, OnlyTheFieldsColumnsChange) {
  const struct {
    const char* shows;
    std::string bytes;
    std::vector<FieldRewrite> rewrites;
    // The whole file is compared, so a CR LF turned into LF or an added final line end fails too.
    std::string rewritten;
  } cases[] = {
      {"a CR LF file keeps its line ends and what follows the field",
       "a\r\n   12   0.35000 note\r\nz\r\n",
       {{2, 6, "   0.43700"}},
       "a\r\n   12   0.43700 note\r\nz\r\n"},
      {"a short line is filled out with blanks",
       "a\n   12\n",
       {{2, 6, "   0.43700"}},
       "a\n   12   0.43700\n"},
      {"the last line without its line end",
       "a\n   12  .35",
       {{2, 6, "   0.43700"}},
       "a\n   12   0.43700"},
      {"two lines of one file, an empty line among them",
       "x\n    1   300.000\n\n    2   150.000\r\n",
       {{4, 6, "   142.250"}, {2, 6, "   284.500"}},
       "x\n    1   284.500\n\n    2   142.250\r\n"},
      {"two fields of one line",
       "    2   0.35000\n",
       {{1, 1, "   12"}, {1, 6, "   0.50000"}},
       "   12   0.50000\n"},
      {"a line past the end, or no rewrite, changes nothing",
       "a\nb",
       {{3, 6, "   0.43700"}},
       "a\nb"},
      {"an empty file stays empty", "", {}, ""},
  };
  // A mismatch doesn't end the loop; the failure message names its case through shows.
  for (const auto& c : cases) {
    EXPECT_EQ(input::rewriteFields(c.bytes, c.rewrites), c.rewritten)
        << c.shows;
  }
}

}  // namespace
}  // namespace kajiyama::testing
