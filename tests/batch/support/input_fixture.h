// A small input data file for the tests of kajiyama-batch: two stations of
// 150 km² in a watershed of 300 km², two years each, K = 0.35. Its 17
// lines, by number:
//    1 watershed name       7, 8 / 14, 15 year rows 2001 and 2002
//    2 number and area      9 continuation flag 0, 16 flag 1
//    3, 10 station heading  4, 11 station number 1 and 2
//    5, 12 station name     6, 13 year count 2 and area 150.000
//   17 closing record: 2 years, K = 0.35
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kajiyama::testing {

// A year row: the code in columns 1-10, the label in 11-15, the twelve
// values right-aligned in six columns each.
std::string yearRowOf(const std::string& code, const std::string& label,
                      const std::vector<std::string>& months);

// The 17 lines of the fixture.
std::vector<std::string> fixtureLines();

// The fixture with lines replaced (line number -> its new text, or nothing
// to leave the line out; a number past the end appends), each line ended
// by `lineEnd`.
std::string fixtureWith(
    const std::map<int, std::optional<std::string>>& changes = {},
    const std::string& lineEnd = "\n");

}  // namespace kajiyama::testing
