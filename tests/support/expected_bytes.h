// The pieces every expected byte string is made of: the line end, blanks
// and text fields as the run holds them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kajiyama::testing {

// Every record the program writes ends in CR LF.
inline const std::string CRLF = "\r\n";

std::string blanks(std::size_t count);

// A text field as the run holds it after reading a shorter record: the
// bytes read, then blanks up to the width (and cut to the width).
std::string padded(std::string_view bytes, std::size_t width);

// `text` right-justified in `width` bytes (no wider than `width`).
std::string rightJustified(std::string_view text, std::size_t width);

}  // namespace kajiyama::testing
