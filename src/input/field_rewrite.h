// Fields of an input data file written in place of those it holds, every
// other byte kept: the lines and their ends (LF or CR LF), what stands
// before and after each field, and the file's last line with or without
// its line end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kajiyama::input {

struct FieldRewrite {
  long line = 0;      // 1-based
  int column = 0;     // the field's first column, 1-based
  std::string field;  // its bytes, as wide as the field
};

// `bytes` with each rewrite's field in its line from its column on; a line
// shorter than the field's end is first filled out with blanks to it. A
// line without a rewrite, or a rewrite of a line past the end, changes
// nothing.
//   rewriteFields("a\r\n   12   0.35000 note\r\n", {{2, 6, "   0.43700"}})
//     -> "a\r\n   12   0.43700 note\r\n"
//   rewriteFields("a\n   12", {{2, 6, "   0.43700"}}) -> "a\n   12   0.43700"
std::string rewriteFields(std::string_view bytes,
                          const std::vector<FieldRewrite>& rewrites);

}  // namespace kajiyama::input
