/*
 * Copies the text line by line, laying each rewrite over its columns and putting the line ends
 * back as they were.
 */
#include "input/field_rewrite.h"

namespace kajiyama::input {

std::string rewriteFields(std::string_view bytes,
                          const std::vector<FieldRewrite>& rewrites) {
  std::string out;
  out.reserve(bytes.size() + 16 * rewrites.size());
  long line = 1;
  std::size_t pos = 0;
  // After a final LF, pos equals the size: one last empty record is handled and the loop breaks
  // without adding an LF.
  while (pos <= bytes.size()) {
    const std::size_t end = bytes.find('\n', pos);
    const std::size_t stop = end == std::string_view::npos ? bytes.size() : end;
    std::string record(bytes.substr(pos, stop - pos));
    const bool cr = !record.empty() && record.back() == '\r';
    bool changed = false;
    for (const FieldRewrite& rewrite : rewrites) {
      if (rewrite.line != line || rewrite.column < 1) continue;
      // The CR comes off once, at the line's first rewrite, so that filled-in blanks go before it.
      if (cr && !changed) record.pop_back();
      changed = true;
      const auto start = static_cast<std::size_t>(rewrite.column - 1);
      if (record.size() < start + rewrite.field.size()) {
        record.resize(start + rewrite.field.size(), ' ');
      }
      record.replace(start, rewrite.field.size(), rewrite.field);
    }
    if (cr && changed) record.push_back('\r');
    out += record;
    if (end == std::string_view::npos) break;
    out.push_back('\n');
    pos = end + 1;
    ++line;
  }
  return out;
}

}  // namespace kajiyama::input
