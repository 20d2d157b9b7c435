// Input data files made from what engineers keep: a file written in a UTF-8
// editor, or the rainfall of a spreadsheet in long form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/diagnostics/diagnostics.h"

namespace kajiyama::batch {

// The UTF-8 text `utf8` of the file `file` as EUC-KR, line ends and ASCII
// unchanged, a byte order mark at the start dropped. A Hangul syllable is
// 3 bytes in UTF-8, 2 columns on screen and 2 bytes in EUC-KR, so a file
// aligned by eye in a UTF-8 editor comes out aligned by bytes. False, and
// `euc` empty, with an error at its line and byte column for every
// character that has no EUC-KR code; a file that is not UTF-8 throughout
// gets one error, at its first byte that is not UTF-8.
bool utf8ToEucKrFile(std::string_view utf8, const std::string& file,
                     std::string& euc, std::vector<Diagnostic>& messages);

// The watershed records and closing record of an input data file made from
// a rainfall table.
struct WatershedFields {
  std::string name;   // UTF-8
  double area = 0.0;  // km²
  double k = 0.0;
  int number = 1;
};

// The rainfall table `csv` (the file `file`): a header line and one row per
// station and month with the columns station, name, area_km2, year, month,
// rain_mm, and optionally heading (the station heading record; else
// "STATION n : name"), separated by commas, or by ';' (numbers then may
// have a decimal comma, 12,5) or TABs where the header line names the
// columns so. Every station needs the same years, each with its twelve
// months; a station's name and area are the same in each of its rows. A
// station written 1 to 10 for every station takes that slot; otherwise the
// stations take slots 1, 2, ... in the order they first appear, and the
// station code goes into the free columns of its year rows, which hold 10
// bytes of EUC-KR. Every value is written with its decimal point, checked
// to fit its field and to read back as the table's value (a value with
// more decimals than fit is rounded, with a warning). False with errors in
// `messages` when the table can't become an input data file. Each message
// stands at the table's line and column, or under the program with the
// option it is about.
bool rainTableToInput(std::string_view csv, const std::string& file,
                      const WatershedFields& watershed, std::string& input,
                      std::vector<Diagnostic>& messages);

// rainTableToInput, then what check finds in the file made, to be written
// as `output`: each finding placed at the table's cell (or the option of
// the command line) its field came from, its place in the file made in its
// text. False, and `input` empty, when the table can't become an input
// data file or check finds an error in it.
bool convertRainTable(std::string_view csv, const std::string& file,
                      const WatershedFields& watershed,
                      const std::string& output, std::string& input,
                      std::vector<Diagnostic>& messages);

// The text of `value` for a field of `width` bytes that reads with
// `decimals` implied decimals: with a point and at least `decimals`
// decimals, as few more as make it read back as float(value). Empty when
// even the integer part does not fit; `rounded` is set when no text that
// fits reads back exactly.
//   (12.3, 6, 1) -> "  12.3"   (12.34, 6, 1) -> " 12.34"   (5, 6, 1) ->
//   "   5.0" (1234.56, 6, 1) -> "1234.6", rounded   (123456, 6, 1) -> ""
std::string fieldText(double value, int width, int decimals, bool& rounded);

}  // namespace kajiyama::batch
