#include "records/statement.h"

#include <cstring>
#include <string>
#include <type_traits>

#include "records/field_input.h"
#include "records/fixed_output.h"
#include "records/run_end.h"
#include "records/units.h"

namespace kajiyama::records {

template <class Actions>
bool LayoutWalk::step(Actions& actions) {
  if (index_ == layout_->size) return false;
  const Descriptor& d = layout_->descriptors[index_];
  switch (d.kind) {
    case DescriptorKind::kLiteral:
      actions.literal(layout_->literal(d));
      break;
    case DescriptorKind::kSkip:
      actions.skip(d.count);
      break;
    case DescriptorKind::kSlash:
      actions.slash();
      break;
    case DescriptorKind::kBackslash:
      actions.backslash();
      break;
    case DescriptorKind::kGroupOpen:
      if (d.partner == index_ + 2 &&
          layout_->descriptors[index_ + 1].kind == DescriptorKind::kLiteral) {
        // n("text"): the literal n times over, and on after the group.
        actions.literalRun(layout_->literal(layout_->descriptors[index_ + 1]),
                           d.count);
        index_ = d.partner + 1;
        return true;
      }
      groups_[depth_++] = {index_, d.count};
      break;
    case DescriptorKind::kGroupClose: {
      OpenGroup& group = groups_[depth_ - 1];
      if (--group.left > 0) {
        index_ = group.open + 1;
        return true;
      }
      --depth_;
      break;
    }
    case DescriptorKind::kText:
    case DescriptorKind::kInteger:
    case DescriptorKind::kReal:
      return false;
  }
  ++index_;
  return true;
}

template <class Actions>
const Descriptor* LayoutWalk::nextData(Actions& actions) {
  for (;;) {
    if (index_ == layout_->size) {
      if (!layout_->dataAfterReversion) return nullptr;
      actions.revert();
      index_ = layout_->reversion;
      depth_ = 0;
      continue;
    }
    const Descriptor& d = layout_->descriptors[index_];
    if (d.isData()) {
      if (dataLeft_ == 0) dataLeft_ = d.count;
      if (--dataLeft_ == 0) ++index_;
      return &d;
    }
    step(actions);
  }
}

template <class Actions>
void LayoutWalk::finish(Actions& actions) {
  if (dataLeft_ > 0) return;  // the walk stands at a data descriptor
  while (step(actions)) {
  }
}

namespace {

// The descriptor that serves the next element of `item` on `unit`: the
// walk's next data descriptor, which must be of the item's kind (A for a
// text, I for an integer, F for a real); any other is a failure stop.
template <class Actions>
const Descriptor& descriptorFor(LayoutWalk& walk, Actions& actions,
                                ItemKind item, Statement statement,
                                const Unit& unit) {
  static constexpr struct {
    DescriptorKind descriptor;
    Failure mismatch;
  } KINDS[] = {
      {DescriptorKind::kText, Failure::kExpectedAForText},        // kText
      {DescriptorKind::kInteger, Failure::kExpectedIForInteger},  // kInteger
      {DescriptorKind::kReal, Failure::kExpectedFForReal},        // kReal
  };
  static_assert(static_cast<int>(ItemKind::kText) == 0 &&
                static_cast<int>(ItemKind::kInteger) == 1 &&
                static_cast<int>(ItemKind::kReal) == 2);
  const auto& kind = KINDS[static_cast<int>(item)];
  const Descriptor* d = walk.nextData(actions);
  if (d == nullptr || d->kind != kind.descriptor) {
    failureStop(kind.mismatch, statement, unit);
  }
  return *d;
}

// Iw on output: the decimal integer right-justified, asterisks when it
// doesn't fit.
void appendIntegerField(RecordBuffer& out, int32_t value, int width) {
  char digits[12];
  int n = 0;
  int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (value < 0) digits[n++] = '-';
  if (n > width) {
    out.appendRepeated('*', static_cast<std::size_t>(width));
    return;
  }
  out.appendRepeated(' ', static_cast<std::size_t>(width - n));
  char* at = out.extend(static_cast<std::size_t>(n));
  while (n > 0) *at++ = digits[--n];
}

}  // namespace

WriteStatement::WriteStatement(RecordUnits& units, int unit,
                               const Layout& layout)
    : unit_(units.unit(unit)), walk_(layout), record_(unit_.recordBuffer()) {
  record_.clear();
}

void WriteStatement::put(const Item& item) {
  for (int element = 0; element < item.count;) {
    const Descriptor& d =
        descriptorFor(walk_, *this, item.kind, Statement::kWrite, unit_);
    element += writeFields(d, item, element);
  }
}

void WriteStatement::finish() {
  backslash_ = false;
  walk_.finish(*this);
  endRecord(!backslash_);
}

void WriteStatement::literal(std::string_view bytes) {
  if (bytes.empty()) return;
  flushBlanks();
  record_.append(bytes);
}

void WriteStatement::literalRun(std::string_view bytes, int times) {
  if (bytes.empty()) return;
  flushBlanks();
  if (bytes.size() == 1) {
    record_.appendRepeated(bytes[0], static_cast<std::size_t>(times));
    return;
  }
  for (int i = 0; i < times; ++i) record_.append(bytes);
}

void WriteStatement::writeBlanks() {
  record_.appendBlanks(static_cast<std::size_t>(pendingBlanks_));
  pendingBlanks_ = 0;
}

void WriteStatement::endRecord(bool lineEnd) {
  pendingBlanks_ = 0;  // blanks that nothing followed are dropped
  unit_.writeRecord(record_.view(), lineEnd);
  record_.clear();
}

int WriteStatement::writeFields(const Descriptor& d, const Item& item,
                                int element) {
  flushBlanks();
  switch (item.kind) {
    case ItemKind::kText: {
      const char* bytes = static_cast<const char*>(item.data) +
                          static_cast<std::ptrdiff_t>(element) * item.length;
      const int length = item.length;
      const int width = d.width == 0 ? length : d.width;
      if (width > length) {
        record_.appendRepeated(' ', static_cast<std::size_t>(width - length));
        record_.append({bytes, static_cast<std::size_t>(length)});
      } else {
        record_.append({bytes, static_cast<std::size_t>(width)});
      }
      break;
    }
    case ItemKind::kInteger:
      appendIntegerField(
          record_, static_cast<const int32_t*>(item.data)[element], d.width);
      break;
    case ItemKind::kReal: {
      // The element and those that follow under the same F descriptor's
      // repeat count go into the record side by side, with nothing between
      // them.
      const int count = walk_.takeRun(item.count - element);
      const std::size_t bytes =
          static_cast<std::size_t>(d.width) * static_cast<std::size_t>(count);
      writeFixedFieldsInRoom(record_.extendWithRoom(bytes, FIELD_SCRATCH_BYTES),
                             static_cast<const float*>(item.data) + element,
                             count, d.width, d.decimals);
      return count;
    }
  }
  return 1;
}

void writeUnit(RecordUnits& units, int unit, const Layout& layout,
               std::span<const Item> items) {
  WriteStatement statement(units, unit, layout);
  for (const Item& item : items) statement.put(item);
  statement.finish();
}

namespace {

// nX on input: n bytes skipped, never past the record's end.
template <RecordSource Source>
void skipBytes(Source& source, int bytes) {
  for (int i = 0; i < bytes && source.peek() != RECORD_END; ++i) source.take();
}

// The end of the file met where a new record of a read is needed.
struct EndOfFileMet {};

class ReadActions {
 public:
  explicit ReadActions(Unit& unit) : unit_(unit) {}

  void literal(std::string_view) {
    failureStop(Failure::kLiteralInRead, Statement::kRead, unit_);
  }
  void literalRun(std::string_view bytes, int) { literal(bytes); }
  void skip(int bytes) {
    if (unit_.buffers(bytes)) {
      BufferedBytes source = unit_.buffered();
      source.skip(bytes);
      unit_.moveTo(source);
    } else {
      skipBytes(unit_, bytes);
    }
  }
  void slash() { nextRecord(); }
  void backslash() {}
  void revert() { nextRecord(); }

 private:
  void nextRecord() {
    unit_.skipRecord();
    if (!unit_.beginRecord()) throw EndOfFileMet{};
  }
  Unit& unit_;
};

// A text field ends at the record's end or at a CR.
bool textEnds(int byte) { return byte == RECORD_END || byte == '\r'; }

// Aw into a text item of `length` bytes from `source`.
// Returns how many bytes of the record went into the item.
template <RecordSource Source>
int readText(Source& source, int width, char* bytes, int length) {
  for (int i = 0; i < width - length && !textEnds(source.peek()); ++i) {
    source.take();
  }
  const int wanted = width < length ? width : length;
  int taken = 0;
  for (; taken < wanted; ++taken) {
    const int byte = source.peek();
    if (textEnds(byte)) break;
    bytes[taken] = static_cast<char>(byte);
    source.take();
  }
  std::memset(bytes + taken, ' ', static_cast<std::size_t>(length - taken));
  return taken;
}

// Fields up to this width whose bytes are all in the read buffer are read
// from there, their text collected in place.
constexpr int BUFFERED_FIELD_WIDTH = 64;

// Collects the numeric field of `width` bytes at the unit's column and
// returns `convert` of its text.
template <class Convert>
auto convertField(Unit& unit, int width, Convert convert) {
  if (width <= BUFFERED_FIELD_WIDTH && unit.buffers(width)) {
    BufferedBytes bytes = unit.buffered();
    if (bytes.end - bytes.pos >= width) {
      // All `width` bytes are in the buffer: no end of the buffer to watch.
      char text[BUFFERED_FIELD_WIDTH];
      const CollectedField field = collectNumericField(bytes.pos, width, text);
      bytes.pos += field.taken;
      unit.moveTo(bytes);
      return convert(std::string_view(text, field.length));
    }
    FieldText<BUFFERED_FIELD_WIDTH> text;
    collectNumericField(bytes, width, text);
    unit.moveTo(bytes);
    return convert(text.view());
  }
  std::string text;
  collectNumericField(unit, width, text);
  return convert(std::string_view(text));
}

// The unit's record as a source that remembers the last byte taken.
class WatchedSource {
 public:
  explicit WatchedSource(Unit& unit) : unit_(unit) {}
  int peek() { return unit_.peek(); }
  void take() {
    last_ = unit_.peek();
    unit_.take();
  }
  int last() const { return last_; }

 private:
  Unit& unit_;
  int last_ = RECORD_END;
};

// Collects the numeric field under `d` at the unit's column, converts its
// text with `convert` and tells `observer` of it.
template <class Convert>
auto observedField(Unit& unit, const Descriptor& d, FieldObserver& observer,
                   Convert convert) {
  FieldRead read;
  read.kind = d.kind;
  read.column = unit.column() + 1;
  char buffered[BUFFERED_FIELD_WIDTH];
  std::string text;
  if (d.width <= BUFFERED_FIELD_WIDTH && unit.buffers(d.width) &&
      unit.buffered().end - unit.buffered().pos >= d.width) {
    // All its bytes are in the buffer: a comma is the last byte taken.
    BufferedBytes bytes = unit.buffered();
    const CollectedField field =
        collectNumericField(bytes.pos, d.width, buffered);
    read.endedByComma = field.taken > 0 && bytes.pos[field.taken - 1] == ',';
    bytes.pos += field.taken;
    unit.moveTo(bytes);
    read.text = {buffered, field.length};
  } else {
    WatchedSource source(unit);
    collectNumericField(source, d.width, text);
    read.endedByComma = source.last() == ',';
    read.text = text;
  }
  read.taken = unit.column() + 1 - read.column;
  const auto field = convert(read.text);
  if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>,
                               RealField>) {
    read.real = field.value;
  } else {
    read.integer = field.value;
  }
  read.failure = field.failure;
  observer.fieldRead(read);
  return field;
}

// Fw.d into `count` reals. Plain fields whose bytes are all in the read
// buffer are collected and converted in one pass each; any other goes
// through numeric field collection and F conversion, which hold every rule,
// and the plain ones after it are read in one pass again.
void readRealFields(Unit& unit, const Descriptor& d, float* values, int count,
                    FieldObserver* observer) {
  const int decimals = d.decimals;
  const auto convert = [decimals](std::string_view text) {
    return convertReal(text, decimals);
  };
  for (int done = 0;;) {
    BufferedBytes bytes = unit.buffered();
    const int plain = convertPlainRealFields(
        bytes.pos, bytes.end, d.width, d.decimals, values + done, count - done);
    if (observer != nullptr && plain > 0) {
      observer->plainFields(
          {unit.column() + 1, d.width, bytes.pos, values + done, plain});
    }
    bytes.pos += static_cast<std::ptrdiff_t>(plain) * d.width;
    unit.moveTo(bytes);
    done += plain;
    if (done == count) return;

    // The column of the field's first byte, for a failure.
    const int column = unit.column() + 1;
    const RealField field = observer != nullptr
                                ? observedField(unit, d, *observer, convert)
                                : convertField(unit, d.width, convert);
    if (field.failure != Failure::kNone) {
      failureStop(field.failure, Statement::kRead, unit, column);
    }
    values[done++] = field.value;
    if (done == count) return;
  }
}

// Elements `element` on of `item` under `d`: `count` of them for a real
// item, one for any other.
void readFields(Unit& unit, const Descriptor& d, const Target& item,
                int element, int count, FieldObserver* observer) {
  switch (item.kind) {
    case ItemKind::kText: {
      char* bytes = static_cast<char*>(item.data) +
                    static_cast<std::ptrdiff_t>(element) * item.length;
      const int length = item.length;
      const int width = d.width == 0 ? length : d.width;
      if (observer != nullptr) {
        FieldRead read;
        read.column = unit.column() + 1;
        int kept = 0;
        if (unit.buffers(width)) {
          BufferedBytes source = unit.buffered();
          kept = readText(source, width, bytes, length);
          unit.moveTo(source);
        } else {
          kept = readText(unit, width, bytes, length);
        }
        read.taken = unit.column() + 1 - read.column;
        read.text = {bytes, static_cast<std::size_t>(kept)};
        observer->fieldRead(read);
      } else if (unit.buffers(width)) {
        BufferedBytes source = unit.buffered();
        readText(source, width, bytes, length);
        unit.moveTo(source);
      } else {
        readText(unit, width, bytes, length);
      }
      break;
    }
    case ItemKind::kInteger: {
      const int column = unit.column() + 1;
      const auto convert = [](std::string_view text) {
        return convertInteger(text);
      };
      const IntegerField field =
          observer != nullptr ? observedField(unit, d, *observer, convert)
                              : convertField(unit, d.width, convert);
      if (field.failure != Failure::kNone) {
        failureStop(field.failure, Statement::kRead, unit, column);
      }
      static_cast<int32_t*>(item.data)[element] = field.value;
      break;
    }
    case ItemKind::kReal:
      readRealFields(unit, d, static_cast<float*>(item.data) + element, count,
                     observer);
      break;
  }
}

}  // namespace

ReadResult readUnit(RecordUnits& units, int unit, const Layout& layout,
                    std::span<const Target> items, bool endBranch) {
  return readUnit(units.unit(unit), layout, items, endBranch);
}

ReadResult readUnit(Unit& source, const Layout& layout,
                    std::span<const Target> items, bool endBranch,
                    FieldObserver* observer) {
  try {
    if (!source.beginRecord()) throw EndOfFileMet{};
    ReadActions actions(source);
    LayoutWalk walk(layout);
    for (const Target& item : items) {
      for (int element = 0; element < item.count;) {
        const Descriptor& d =
            descriptorFor(walk, actions, item.kind, Statement::kRead, source);
        // The reals that follow under the same F descriptor's repeat count
        // are read along with this one: nothing of the layout stands between
        // them.
        const int fields = item.kind == ItemKind::kReal
                               ? walk.takeRun(item.count - element)
                               : 1;
        readFields(source, d, item, element, fields, observer);
        element += fields;
      }
    }
    walk.finish(actions);
    source.skipRecord();
    return ReadResult::kNormal;
  } catch (const EndOfFileMet&) {
    if (endBranch) return ReadResult::kEndOfFile;
    // The record that was due: the line after the last one begun.
    failureStop(recordFailure(Failure::kEndOfFile, Statement::kRead,
                              source.name(), source.number(),
                              source.recordsBegun() + 1));
  }
}

}  // namespace kajiyama::records
