/*
 * Builds the input text in memory. yearRowOf lays out a row, fixtureLines sets such rows among the
 * fixed lines, and fixtureWith edits the list by line number and joins it.
 */
#include "batch/support/input_fixture.h"

namespace kajiyama::testing {

std::string yearRowOf(const std::string& code, const std::string& label,
                      const std::vector<std::string>& months) {
  std::string row = code;
  // resize cuts as well as pads: a code over 10 characters loses its end, and so does a label over
  // 5.
  row.resize(10, ' ');
  row += label;
  row.resize(15, ' ');
  for (const std::string& month : months) {
    // "10.0" gets two blanks. A value of six characters or more gets none, and the test keeps the
    // unsigned 6 - size from wrapping around.
    row += std::string(month.size() < 6 ? 6 - month.size() : 0, ' ') + month;
  }
  return row;
}

namespace {

// 10.0, 20.0, ... 120.0 and 5.5, 10.5, ... 60.5.
std::vector<std::string> months2001() {
  std::vector<std::string> months;
  for (int m = 1; m <= 12; ++m) months.push_back(std::to_string(10 * m) + ".0");
  return months;
}
std::vector<std::string> months2002() {
  std::vector<std::string> months;
  for (int m = 1; m <= 12; ++m) {
    months.push_back(std::to_string(5 * m) + ".5");
  }
  return months;
}

}  // namespace

std::vector<std::string> fixtureLines() {
  return {"TEST WATERSHED",
          "    1   300.000",
          "STATION 1 : A",
          "    1",
          "A",
          "    2   150.000",
          yearRowOf("ST-01", "2001", months2001()),
          yearRowOf("ST-01", "2002", months2002()),
          "0",
          "STATION 2 : B",
          "    2",
          "B",
          "    2   150.000",
          yearRowOf("ST-02", "2001", months2001()),
          yearRowOf("ST-02", "2002", months2002()),
          "1",
          "    2   0.35000"};
}

std::string fixtureWith(
    const std::map<int, std::optional<std::string>>& changes,
    const std::string& lineEnd) {
  std::vector<std::optional<std::string>> lines;
  for (const std::string& line : fixtureLines()) lines.emplace_back(line);
  for (const auto& [number, text] : changes) {
    if (number > static_cast<int>(lines.size())) {
      lines.push_back(text);
    } else {
      lines[static_cast<std::size_t>(number - 1)] = text;
    }
  }
  std::string file;
  // Lines left out stay as empty entries until here, so that the numbers of the other changes
  // don't shift.
  for (const std::optional<std::string>& line : lines) {
    if (line) file += *line + lineEnd;
  }
  return file;
}

}  // namespace kajiyama::testing
