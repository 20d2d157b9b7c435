// Statements: one writeUnit or readUnit walks its layout once, turning items
// into records or records into items.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "records/failures.h"
#include "records/items.h"
#include "records/layout.h"
#include "records/units.h"

namespace kajiyama::records {

class Unit;
class RecordBuffer;

// Where a walk stands in its layout: the descriptor, the repeats of a data
// descriptor left, and the open groups with the counts they have left.
//
// The walk carries out literals, nX, / and \ as it reaches them; a data
// descriptor with repeat count r serves the next r items; at the end of the
// layout, while items remain, the record ends and the walk resumes at the
// reversion point. With (5X,124("-"),/,6X,"MEAN ",13F9.2) and 26 items that
// gives four records: the rule with its 5 blanks, a MEAN row, a rule of 124
// minus signs without the blanks, a second MEAN row.
class LayoutWalk {
 public:
  explicit LayoutWalk(const Layout& layout) : layout_(&layout) {}

  // Walks to the descriptor that serves the next item, carrying out what
  // stands before it through `actions` (literal, literalRun, skip, slash,
  // backslash, revert). A group that holds nothing but one literal, such as
  // 124("="), is carried out at once as literalRun(text, 124). Returns nullptr
  // when the layout can never serve another item.
  template <class Actions>
  const Descriptor* nextData(Actions& actions);

  // Right after nextData served an element of an item with `left` elements
  // still to go, that one included: takes as many of the next ones for the
  // same data descriptor as its repeat count still owes, and returns the
  // count with the served one. Nothing stands between them.
  int takeRun(int left) {
    const int more = left - 1 < dataLeft_ ? left - 1 : dataLeft_;
    dataLeft_ -= more;
    if (more > 0 && dataLeft_ == 0) ++index_;
    return 1 + more;
  }

  // After the last item: walks on, carrying out literals, nX, / and \, up to
  // the next data descriptor or the end of the layout.
  template <class Actions>
  void finish(Actions& actions);

 private:
  struct OpenGroup {
    int open;
    int left;
  };
  // Carries out descriptor i if it is not a data descriptor and moves on;
  // false at a data descriptor or the end of the layout.
  template <class Actions>
  bool step(Actions& actions);

  const Layout* layout_;
  int index_ = 0;
  int dataLeft_ = 0;  // repeats of the data descriptor at index_ still owed
  OpenGroup groups_[MAX_DESCRIPTORS / 2];  // written as groups open
  int depth_ = 0;
};

// One write statement whose items may be handed over in pieces: the records
// are the same as if the whole list had been given at once.
class WriteStatement {
 public:
  WriteStatement(RecordUnits& units, int unit, const Layout& layout);
  WriteStatement(const WriteStatement&) = delete;
  WriteStatement& operator=(const WriteStatement&) = delete;

  void put(const Item& item);
  void put(std::initializer_list<Item> items) {
    for (const Item& item : items) put(item);
  }
  // Walks the rest of the layout up to its next data descriptor and ends the
  // record that is then open, unless a \ stood in that stretch.
  void finish();

  // Actions of the walk.
  void literal(std::string_view bytes);
  void literalRun(std::string_view bytes, int times);
  void skip(int columns) { pendingBlanks_ += columns; }
  void slash() { endRecord(true); }
  void backslash() { backslash_ = true; }
  void revert() { endRecord(true); }

 private:
  void endRecord(bool lineEnd);
  // Writes element `element` of `item` under `descriptor`, and for a real as
  // many after it as the F descriptor's repeat count still serves; returns
  // how many it wrote.
  int writeFields(const Descriptor& descriptor, const Item& item, int element);
  // Writes the pending blanks of nX in front of the next bytes.
  void flushBlanks() {
    if (pendingBlanks_ != 0) writeBlanks();
  }
  void writeBlanks();

  Unit& unit_;
  LayoutWalk walk_;
  RecordBuffer& record_;
  int pendingBlanks_ = 0;
  bool backslash_ = false;
};

// Writes the items through the layout on `unit` as one statement.
void writeUnit(RecordUnits& units, int unit, const Layout& layout,
               std::span<const Item> items);
inline void writeUnit(RecordUnits& units, int unit, const Layout& layout,
                      std::initializer_list<Item> items = {}) {
  writeUnit(units, unit, layout, std::span(items.begin(), items.size()));
}

enum class ReadResult { kNormal, kEndOfFile };

// A data field as a read statement read it: for a reader that looks at more
// of a record than its values.
struct FieldRead {
  DescriptorKind kind = DescriptorKind::kText;
  int column = 0;             // 1-based column of the field's first byte
  int taken = 0;              // bytes taken from the record
  bool endedByComma = false;  // a comma ended it: the last byte taken
  // A: the bytes that went into the item; I and F: the text collected.
  std::string_view text;
  int32_t integer = 0;  // the value of an I field
  float real = 0.0f;    // the value of an F field
  // The failure of its conversion; the statement stops right after.
  Failure failure = Failure::kNone;
};

// F fields of one descriptor that a read statement read in one pass each,
// one after another: each a plain number (blanks, a sign, digits and at
// most one point) that fills its width, so no comma or line end cut it.
struct PlainFields {
  int column = 0;  // 1-based column of the first one's first byte
  int width = 0;
  const char* bytes = nullptr;    // the first one's bytes in the record
  const float* values = nullptr;  // their values, one per field
  int count = 0;
};

// Told of each data field a read statement reads, in the order read: a field
// read by the general rules through fieldRead, plain F fields read in one
// pass, as the run reads them, through plainFields.
class FieldObserver {
 public:
  virtual void fieldRead(const FieldRead& field) = 0;
  virtual void plainFields(const PlainFields& fields) = 0;

 protected:
  ~FieldObserver() = default;
};

// Reads the items through the layout from `unit` as one statement. With
// `endBranch` the end of the file is the caller's: the answer is kEndOfFile,
// the items read so far keep their new values and the rest their old ones.
// Without it the end of the file is the failure stop F6501.
ReadResult readUnit(RecordUnits& units, int unit, const Layout& layout,
                    std::span<const Target> items, bool endBranch = false);
inline ReadResult readUnit(RecordUnits& units, int unit, const Layout& layout,
                           std::initializer_list<Target> items,
                           bool endBranch = false) {
  return readUnit(units, unit, layout, std::span(items.begin(), items.size()),
                  endBranch);
}

// The same statement on `unit` itself. `observer`, if any, is told of every
// field as it is read.
ReadResult readUnit(Unit& unit, const Layout& layout,
                    std::span<const Target> items, bool endBranch = false,
                    FieldObserver* observer = nullptr);

}  // namespace kajiyama::records
