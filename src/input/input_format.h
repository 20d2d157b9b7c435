// The input data file: its records in the order read, the layout each is
// read through, and the columns of their fields. Every reader and writer of
// the file takes the format from here.
#pragma once

#include <string_view>

#include "records/layout.h"

namespace kajiyama::input {

// The records, in the order of the file: the watershed records, then one
// station block after another (heading to continuation flag), then the
// closing record.
enum class RecordKind : unsigned char {
  kWatershedName,     // the watershed name
  kWatershedArea,     // the watershed number and area
  kStationHeading,    // the heading of a station block
  kStationNumber,     // the station's slot
  kStationName,       // the station's name
  kYearCount,         // the block's year count and the station's area
  kYearRow,           // a year's label and twelve months of rainfall
  kContinuationFlag,  // 0: another station block follows
  kClosing,           // the year count of the runoff stages and K
};

inline constexpr records::Layout NAME_RECORD = records::layout("(A80)");
inline constexpr records::Layout AREA_RECORD = records::layout("(I5,F10.3)");
inline constexpr records::Layout STATION_NUMBER_RECORD =
    records::layout("(I5)");
inline constexpr records::Layout STATION_NAME_RECORD = records::layout("(A40)");
inline constexpr records::Layout YEAR_ROW = records::layout("(10X,A5,12F6.1)");
inline constexpr records::Layout FLAG_RECORD = records::layout("(I1)");
inline constexpr records::Layout CLOSING_RECORD = records::layout("(I5,F10.5)");

// The layout a record of `kind` is read through.
constexpr const records::Layout& layoutOf(RecordKind kind) {
  switch (kind) {
    case RecordKind::kWatershedName:
    case RecordKind::kStationHeading:
      return NAME_RECORD;
    case RecordKind::kWatershedArea:
    case RecordKind::kYearCount:
      return AREA_RECORD;
    case RecordKind::kStationNumber:
      return STATION_NUMBER_RECORD;
    case RecordKind::kStationName:
      return STATION_NAME_RECORD;
    case RecordKind::kYearRow:
      return YEAR_ROW;
    case RecordKind::kContinuationFlag:
      return FLAG_RECORD;
    case RecordKind::kClosing:
      break;
  }
  return CLOSING_RECORD;
}

// Where a field lies in its record when every field before it takes its
// whole width (no comma ends one early): its first column (1-based) and
// width in bytes, and the implied decimals of an F field.
struct FieldColumns {
  int first = 0;
  int width = 0;
  int decimals = 0;

  constexpr int last() const { return first + width - 1; }
};

// Field `index` (0-based; each repeat of a data descriptor is a field of its
// own) of a layout of nX and data descriptors of a width, as its
// descriptors place it. {0, 0, 0} when the layout has no such field.
//   (10X,A5,12F6.1): field 0 -> {11, 5, 0}, field 1 -> {16, 6, 1},
//                    field 12 -> {82, 6, 1}
constexpr FieldColumns fieldColumns(const records::Layout& layout, int index) {
  int column = 1;
  for (int i = 0; i < layout.size; ++i) {
    const records::Descriptor& d = layout.descriptors[i];
    if (d.kind == records::DescriptorKind::kSkip) column += d.count;
    if (!d.isData()) continue;
    if (index < d.count) {
      return {column + index * d.width, d.width, d.decimals};
    }
    index -= d.count;
    column += d.count * d.width;
  }
  return {};
}

// The columns a layout reads: up to the last column of its last field.
constexpr int readColumns(const records::Layout& layout) {
  int column = 0;
  for (int i = 0; i < layout.size; ++i) {
    const records::Descriptor& d = layout.descriptors[i];
    if (d.kind == records::DescriptorKind::kSkip) column += d.count;
    if (d.isData()) column += d.count * d.width;
  }
  return column;
}

// The fields of each record.
inline constexpr FieldColumns NAME_FIELD = fieldColumns(NAME_RECORD, 0);
inline constexpr FieldColumns WATERSHED_NUMBER_FIELD =
    fieldColumns(AREA_RECORD, 0);
inline constexpr FieldColumns WATERSHED_AREA_FIELD =
    fieldColumns(AREA_RECORD, 1);
inline constexpr FieldColumns STATION_NUMBER_FIELD =
    fieldColumns(STATION_NUMBER_RECORD, 0);
inline constexpr FieldColumns STATION_NAME_FIELD =
    fieldColumns(STATION_NAME_RECORD, 0);
inline constexpr FieldColumns YEAR_COUNT_FIELD = fieldColumns(AREA_RECORD, 0);
inline constexpr FieldColumns STATION_AREA_FIELD = fieldColumns(AREA_RECORD, 1);
inline constexpr FieldColumns YEAR_LABEL_FIELD = fieldColumns(YEAR_ROW, 0);
// Month 1 to 12 of a year row.
constexpr FieldColumns monthField(int month) {
  return fieldColumns(YEAR_ROW, month);
}
inline constexpr FieldColumns FLAG_FIELD = fieldColumns(FLAG_RECORD, 0);
inline constexpr FieldColumns CLOSING_YEAR_COUNT_FIELD =
    fieldColumns(CLOSING_RECORD, 0);
inline constexpr FieldColumns COEFFICIENT_FIELD =
    fieldColumns(CLOSING_RECORD, 1);
// The columns of a year row before its label, which the run does not read.
inline constexpr int YEAR_ROW_FREE_COLUMNS = YEAR_LABEL_FIELD.first - 1;

}  // namespace kajiyama::input
