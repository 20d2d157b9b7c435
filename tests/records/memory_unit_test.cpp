// Reading records from bytes in memory with an observer of the fields: what
// each field took from the record, where it began and how it ended, and
// that the values, the lines and the failures are those of the same read
// without one.
#include "records/memory_unit.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "records/layout.h"
#include "records/run_end.h"
#include "records/statement.h"

namespace kajiyama::records {
namespace {

constexpr Layout AREA = layout("(I5,F10.3)");
constexpr Layout ROW = layout("(10X,A5,3F6.1)");

// A field as the observer was told of it: its text for one read by the
// general rules, its bytes for a plain one.
struct Told {
  int column;
  int taken;
  bool comma;
  std::string text;
  bool plain = false;
  bool operator==(const Told&) const = default;
};

void PrintTo(const Told& t, std::ostream* out) {
  *out << "{" << t.column << ", " << t.taken << ", " << t.comma << ", \""
       << t.text << "\"" << (t.plain ? ", plain}" : "}");
}

class Collect final : public FieldObserver {
 public:
  void fieldRead(const FieldRead& field) override {
    told.push_back({field.column, field.taken, field.endedByComma,
                    std::string(field.text)});
  }
  void plainFields(const PlainFields& fields) override {
    for (int i = 0; i < fields.count; ++i) {
      told.push_back({fields.column + i * fields.width, fields.width, false,
                      std::string(fields.bytes + i * fields.width,
                                  static_cast<std::size_t>(fields.width)),
                      true});
      values.push_back(fields.values[i]);
    }
  }
  std::vector<Told> told;
  std::vector<float> values;  // of the plain fields
};

struct Reading {
  int32_t number = 0;
  float area = 0.0f;
  std::vector<Told> told;
  std::optional<RunFailure> failure;
};

// Reads the first record of `bytes` under AREA, with or without observer.
Reading readArea(const std::string& bytes, bool observe) {
  MemoryUnit unit(5, "IN.DAT", bytes);
  Reading reading;
  Collect collect;
  const std::array<Target, 2> items = {integer(reading.number),
                                       real(reading.area)};
  try {
    readUnit(unit, AREA, items, false, observe ? &collect : nullptr);
  } catch (const RunEnd& end) {
    reading.failure = end.failure;
  }
  reading.told = collect.told;
  return reading;
}

TEST(MemoryUnit, TheObserverIsToldWhereEachFieldBeganAndWhatItTook) {
  struct Case {
    const char* record;
    std::vector<Told> told;
  };
  const Case cases[] = {
      // A plain number is told of with its bytes as they stand.
      {"    1   300.000",
       {{1, 5, false, "1"}, {6, 10, false, "   300.000", true}}},
      // A comma ends a field: the next begins right after it.
      {"  1,2 1,300.0", {{1, 4, true, "1"}, {5, 4, true, "21"}}},
      // Blanks and leading zeros are dropped from the text, not the bytes.
      {"00 12  0 1 2 .5", {{1, 5, false, "12"}, {6, 10, false, "12.5"}}},
      // The record ends before the second field is whole; CR ends it too.
      {"   12  4.5\r", {{1, 5, false, "12"}, {6, 5, false, "4.5"}}},
      {"7", {{1, 1, false, "7"}, {2, 0, false, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    const Reading observed = readArea(std::string(c.record) + "\n", true);
    const Reading plain = readArea(std::string(c.record) + "\n", false);
    EXPECT_EQ(observed.told, c.told);
    EXPECT_FALSE(observed.failure);
    EXPECT_EQ(observed.number, plain.number);
    EXPECT_EQ(observed.area, plain.area);
  }
}

// A field that fails is told of, with its text, before the failure stop,
// which is the same as without an observer.
TEST(MemoryUnit, AFailureIsToldOfAndStopsAsWithoutAnObserver) {
  const std::string bytes = "NAME\n    1   3x0.000\n";
  for (const bool observe : {true, false}) {
    MemoryUnit unit(5, "IN.DAT", bytes);
    Collect collect;
    Text80 name{};
    int32_t number = 0;
    float area = 0.0f;
    FieldObserver* observer = observe ? &collect : nullptr;
    readUnit(unit, layout("(A80)"), std::array<Target, 1>{text(name)}, false,
             observer);
    try {
      readUnit(unit, AREA, std::array<Target, 2>{integer(number), real(area)},
               false, observer);
      ADD_FAILURE() << "no failure";
    } catch (const RunEnd& end) {
      ASSERT_TRUE(end.failure);
      EXPECT_EQ(failureText(*end.failure),
                "\r\nrun-time error F6103: READ(IN.DAT)\r\n- invalid REAL\r\n");
      EXPECT_EQ(end.failure->line, 2);
      EXPECT_EQ(end.failure->column, 6);
    }
    EXPECT_EQ(unit.record(), "    1   3x0.000");
    if (observe) {
      EXPECT_EQ(collect.told, (std::vector<Told>{{1, 4, false, "NAME"},
                                                 {1, 5, false, "1"},
                                                 {6, 10, false, "3x0.000"}}));
    }
  }
}

// Year rows: the free columns skipped, the label, the months; the reals of
// one repeat count each told of, with the values of the plain read.
TEST(MemoryUnit, YearRowsGiveTheValuesOfThePlainRead) {
  const std::string bytes =
      "ST-01     2001   10.0  20,5 30.0\nST-01     2002     55      -1.5";
  for (const bool observe : {true, false}) {
    MemoryUnit unit(5, "IN.DAT", bytes);
    Collect collect;
    Text80 label{};
    std::array<float, 3> rain{};
    std::vector<std::array<float, 3>> rows;
    while (readUnit(unit, ROW, std::array<Target, 2>{text(label), reals(rain)},
                    true,
                    observe ? &collect : nullptr) == ReadResult::kNormal) {
      rows.push_back(rain);
    }
    EXPECT_EQ(unit.recordsBegun(), 2);
    // 20,5 ends at its comma: 2.0; the third field begins at the 5.
    EXPECT_EQ(rows, (std::vector<std::array<float, 3>>{{10.0f, 2.0f, 530.0f},
                                                       {5.5f, 0.0f, -1.5f}}));
    if (observe) {
      EXPECT_EQ(collect.values, (std::vector<float>{10.0f, 5.5f}));
      EXPECT_EQ(collect.told, (std::vector<Told>{{11, 5, false, "2001 "},
                                                 {16, 6, false, "  10.0", true},
                                                 {22, 5, true, "20"},
                                                 {27, 6, false, "530.0"},
                                                 {11, 5, false, "2002 "},
                                                 {16, 6, false, "    55", true},
                                                 {22, 6, false, ""},
                                                 {28, 4, false, "-1.5"}}));
    }
  }
}

}  // namespace
}  // namespace kajiyama::records
