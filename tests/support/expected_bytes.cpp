/*
 * Builds fixed-width fields by adding blanks after or before a text.
 */
#include "support/expected_bytes.h"

namespace kajiyama::testing {

std::string blanks(std::size_t count) { return std::string(count, ' '); }

std::string padded(std::string_view bytes, std::size_t width) {
  std::string field(bytes.substr(0, width));
  field.resize(width, ' ');
  return field;
}

std::string rightJustified(std::string_view text, std::size_t width) {
  // The subtraction is unsigned, so a wider text would wrap to a huge count.
  return blanks(width - text.size()) + std::string(text);
}

}  // namespace kajiyama::testing
