// The report's page frame: the elements every section of the report is
// built from, each written once here in the notation of the layouts, and
// the means to join them into the layout of one write.
#pragma once

#include <string_view>
#include <type_traits>

#include "records/layout.h"

namespace kajiyama::records {

// The text of a layout assembled at compile time from frame elements.
struct LayoutText {
  static constexpr int CAPACITY = 640;
  char chars[CAPACITY] = {};
  int size = 0;

  constexpr std::string_view view() const {
    return {chars, static_cast<std::size_t>(size)};
  }
  constexpr LayoutText& operator+=(std::string_view piece) {
    for (char c : piece) {
      if (size == CAPACITY) throw "layout text too long";
      chars[size++] = c;
    }
    return *this;
  }
  constexpr LayoutText& operator+=(int number) {
    char digits[12] = {};
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number > 0);
    while (n > 0) *this += std::string_view(&digits[--n], 1);
    return *this;
  }
};

// Joins the pieces, separated by commas, into the descriptor list of one
// write: join("FF", "/", DOUBLE_RULE) is the text (FF,/,5X,124("=")).
template <class... Pieces>
consteval LayoutText join(const Pieces&... pieces) {
  LayoutText text;
  text += "(";
  bool first = true;
  auto add = [&](const auto& piece) {
    if (!first) text += ",";
    first = false;
    if constexpr (std::is_same_v<std::decay_t<decltype(piece)>, LayoutText>) {
      text += piece.view().substr(1, piece.view().size() - 2);
    } else {
      text += std::string_view(piece);
    }
  };
  (add(pieces), ...);
  text += ")";
  return text;
}

// A layout assembled from frame elements: layout(join(...)) is one
// expression, the layout owning its bytes.
consteval Layout layout(const LayoutText& text) { return layout(text.view()); }

namespace frame {

// The form-feed record: the byte 12 alone.
inline constexpr std::string_view FORM_FEED = "FF";

// The unit line: 119 blanks and "UNIT : mm", 128 bytes.
inline constexpr std::string_view UNIT_LINE = "119X,\"UNIT : mm\"";

// The discharge unit lines: 104 blanks and "UNIT       :        CMS"
// (127 bytes); 104 blanks and "MONTH UNIT : * 10^6 ㎥" (126 bytes; ㎥ is
// A7 A9).
inline constexpr std::string_view DISCHARGE_UNIT_LINES =
    "104X,\"UNIT       :        CMS\",/,"
    "104X,\"MONTH UNIT : * 10^6 \xA7\xA9\"";

// The rules: 5 blanks and 124 "=" or "-", 129 bytes.
inline constexpr std::string_view DOUBLE_RULE = "5X,124(\"=\")";
inline constexpr std::string_view SINGLE_RULE = "5X,124(\"-\")";

// The title line of the column header, 128 bytes: YEAR in columns 8 to 11,
// month m centred over its field, TOTAL in columns 124 to 128.
inline constexpr std::string_view COLUMN_TITLES =
    "7X,\"YEAR\",6X,\"1\",8X,\"2\",8X,\"3\",8X,\"4\",8X,\"5\",8X,\"6\",8X,"
    "\"7\",8X,\"8\",8X,\"9\",8X,\"10\",7X,\"11\",7X,\"12\",5X,\"TOTAL\"";

// A data row, 128 bytes: 6 blanks, the first 5 bytes of the year label,
// twelve months and the year total in 9 bytes each with 2 decimals.
inline constexpr std::string_view DATA_ROW = "6X,A5,13F9.2";

// The section heading box: three lines indented `indent` columns, the
// first and last a row of "@" as long as the title plus 2, the middle one
// "@", the title and "@".
consteval LayoutText headingBox(int indent, std::string_view title) {
  const int width = static_cast<int>(title.size()) + 2;
  LayoutText box;
  box += "(";
  box += indent;
  box += "X,";
  box += width;
  box += "(\"@\"),/,";
  box += indent;
  box += "X,\"@\",\"";
  box += title;
  box += "\",\"@\",/,";
  box += indent;
  box += "X,";
  box += width;
  box += "(\"@\"))";
  return box;
}

// The watershed lines: the name line (5 blanks, the caption, A80 of the
// name: 104 bytes) and the area line (5 blanks, `areaCaption`, the area in
// F7.2 and " (㎢)", ㎢ being A7 B4).
consteval LayoutText watershedLines(std::string_view nameCaption,
                                    std::string_view nameField,
                                    std::string_view areaCaption) {
  LayoutText lines;
  lines += "(5X,\"";
  lines += nameCaption;
  lines += "\",";
  lines += nameField;
  lines += ",/,5X,\"";
  lines += areaCaption;
  lines += "\",F7.2,\" (\xA7\xB4)\")";
  return lines;
}
inline constexpr std::string_view WATERSHED_NAME_CAPTION =
    "* WATERSHED NAME : ";
inline constexpr std::string_view WATERSHED_AREA_CAPTION =
    "* WATERSHED AREA : ";

// The column header: the double rule, the title line, the single rule.
inline constexpr Layout COLUMN_HEADER =
    layout(join(DOUBLE_RULE, "/", COLUMN_TITLES, "/", SINGLE_RULE));
inline constexpr Layout DATA_ROW_LAYOUT = layout(join(DATA_ROW));
inline constexpr Layout DOUBLE_RULE_LAYOUT = layout(join(DOUBLE_RULE));

// A summary row: 6 blanks, the 5-byte caption, 13 values as in a data row.
consteval LayoutText summaryRow(std::string_view caption) {
  LayoutText row;
  row += "(6X,\"";
  row += caption;
  row += "\",13F9.2)";
  return row;
}

}  // namespace frame

}  // namespace kajiyama::records
