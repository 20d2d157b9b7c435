// The layout notation and the layout walk on output and input.
//
// Input: the layout text up to the first LF; then a byte with the number of
// items (0 to 7, low bits) and whether the read takes the end of the file
// (high bit); per item a kind byte (text, integer, real) followed by its
// length byte (text) or four value bytes (integer, real); the rest is the
// file the read reads. Checked:
//   - parseLayout either fails at a column inside the text or gives a
//     layout whose groups pair up, whose reversion point is the start or
//     the opening of a top-level group, and which knows whether a data
//     descriptor stands at or after that point;
//   - a write of the items through a parsed layout on a file unit, and a
//     read of the same items from the file, end normally or with a failure
//     stop (status 1, a whole failure message), never with a crash or an
//     endless walk; a layout with no data descriptor after its reversion
//     point stops on a kind mismatch instead of walking on.
// Layouts whose walk, counting every repeat of every group, carries out more
// than WORK_LIMIT descriptors or literal bytes are skipped: the program's
// own layouts are fixed and small, and a layout such as
// 32767(32767("x")) only asks the walk to write a billion bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "records/layout.h"
#include "records/run_end.h"
#include "records/statement.h"
#include "records/units.h"
#include "scratch_dir.h"

namespace {

namespace records = kajiyama::records;
using records::Descriptor;
using records::DescriptorKind;

constexpr int64_t WORK_LIMIT = 1 << 16;
constexpr int MAX_ITEMS = 7;
constexpr int MAX_TEXT = 40;

void checkStructure(const records::Layout& layout) {
  if (layout.size < 0 || layout.size > records::MAX_DESCRIPTORS) std::abort();
  int depth = 0;
  bool data = false;
  for (int i = 0; i < layout.size; ++i) {
    const Descriptor& d = layout.descriptors[i];
    if (d.kind == DescriptorKind::kGroupOpen) {
      if (d.partner <= i || d.partner >= layout.size ||
          layout.descriptors[d.partner].kind != DescriptorKind::kGroupClose ||
          layout.descriptors[d.partner].partner != i || d.count < 1) {
        std::abort();
      }
      ++depth;
    } else if (d.kind == DescriptorKind::kGroupClose) {
      if (--depth < 0) std::abort();
    } else if (d.kind == DescriptorKind::kLiteral) {
      // A literal's bytes lie inside the layout's own.
      if (d.textStart < 0 || d.textSize < 0 ||
          d.textStart + d.textSize > layout.bytesUsed ||
          layout.bytesUsed > records::MAX_LITERAL_BYTES) {
        std::abort();
      }
    }
    if (i >= layout.reversion && d.isData()) data = true;
  }
  if (depth != 0) std::abort();
  if (layout.reversion != 0) {
    const Descriptor& open = layout.descriptors[layout.reversion];
    if (open.kind != DescriptorKind::kGroupOpen) std::abort();
    // The last top-level group: nothing after its ) opens another one at
    // the top level.
    int level = 0;
    for (int i = 0; i < layout.reversion; ++i) {
      const DescriptorKind kind = layout.descriptors[i].kind;
      if (kind == DescriptorKind::kGroupOpen) ++level;
      if (kind == DescriptorKind::kGroupClose) --level;
    }
    if (level != 0) std::abort();
    for (int i = open.partner + 1; i < layout.size; ++i) {
      if (layout.descriptors[i].kind == DescriptorKind::kGroupOpen) {
        std::abort();
      }
    }
  } else if (layout.descriptors[0].kind != DescriptorKind::kGroupOpen) {
    // Reverting to the start: there is no group at the top level, so no
    // group at all.
    for (int i = 0; i < layout.size; ++i) {
      if (layout.descriptors[i].kind == DescriptorKind::kGroupOpen) {
        std::abort();
      }
    }
  }
  if (data != layout.dataAfterReversion) std::abort();
}

// Descriptors and literal bytes one pass over the layout carries out, with
// every group repeated its count: the walk does at most this much per pass.
int64_t workOf(const records::Layout& layout) {
  std::vector<int64_t> multipliers{1};
  int64_t work = 0;
  for (int i = 0; i < layout.size; ++i) {
    const Descriptor& d = layout.descriptors[i];
    const int64_t m = multipliers.back();
    switch (d.kind) {
      case DescriptorKind::kGroupOpen:
        multipliers.push_back(std::min<int64_t>(m * d.count, WORK_LIMIT + 1));
        break;
      case DescriptorKind::kGroupClose:
        multipliers.pop_back();
        break;
      case DescriptorKind::kLiteral:
        work += m * static_cast<int64_t>(d.textSize + 1);
        break;
      case DescriptorKind::kSkip:
        work += m * (d.count + 1);
        break;
      default:
        work += m * d.count;
        break;
    }
    work += m;
    if (work > WORK_LIMIT) return work;
  }
  return work;
}

struct Reader {
  const uint8_t* pos;
  const uint8_t* end;
  bool empty() const { return pos == end; }
  uint8_t byte() { return pos == end ? 0 : *pos++; }
  uint32_t word() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value | uint32_t{byte()} << (8 * i);
    return value;
  }
};

// The items of both statements: texts, integers and reals side by side.
struct Items {
  std::vector<records::Target> list;
  std::vector<std::string> texts;
  int32_t integers[MAX_ITEMS] = {};
  float reals[MAX_ITEMS] = {};
};

void makeItems(Reader& in, int count, Items& items) {
  items.texts.reserve(MAX_ITEMS);
  for (int i = 0; i < count; ++i) {
    switch (in.byte() % 3) {
      case 0: {
        const int length = in.byte() % MAX_TEXT + 1;
        std::string bytes;
        for (int j = 0; j < length; ++j) {
          bytes.push_back(static_cast<char>('A' + (i + j) % 26));
        }
        items.texts.push_back(std::move(bytes));
        std::string& text = items.texts.back();
        items.list.push_back(
            {records::ItemKind::kText, text.data(), 1, length});
        break;
      }
      case 1: {
        items.integers[i] = static_cast<int32_t>(in.word());
        items.list.push_back(
            {records::ItemKind::kInteger, &items.integers[i], 1, 0});
        break;
      }
      default: {
        const uint32_t bits = in.word();
        std::memcpy(&items.reals[i], &bits, sizeof bits);
        items.list.push_back({records::ItemKind::kReal, &items.reals[i], 1, 0});
        break;
      }
    }
  }
}

void checkEnd(int status, const records::CapturedStreams& streams) {
  static constexpr std::string_view PREFIX = "\r\nrun-time error F";
  if (status != records::EXIT_FAILURE_STOP ||
      streams.error.compare(0, PREFIX.size(), PREFIX) != 0 ||
      streams.error.size() < 4 ||
      streams.error.compare(streams.error.size() - 2, 2, "\r\n") != 0) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t lineEnd = input.find('\n');
  const std::string_view text = input.substr(0, lineEnd);

  const records::LayoutParse parse = records::parseLayout(text);
  if (!parse.error.empty()) {
    if (parse.errorColumn < 0 ||
        parse.errorColumn > static_cast<int>(text.size())) {
      std::abort();
    }
    return 0;
  }
  const records::Layout& layout = parse.layout;
  checkStructure(layout);
  if (workOf(layout) > WORK_LIMIT) return 0;

  Reader in{data + (lineEnd == std::string_view::npos ? size : lineEnd + 1),
            data + size};
  const uint8_t control = in.byte();
  const int count = control % (MAX_ITEMS + 1);
  const bool endBranch = (control & 0x80) != 0;
  Items items;
  makeItems(in, count, items);

  const std::string outPath = kajiyama::fuzzing::scratchDir() + "/out.txt";
  const std::string inPath = kajiyama::fuzzing::scratchDir() + "/in.txt";
  kajiyama::fuzzing::writeBytes(inPath, in.pos,
                                static_cast<std::size_t>(in.end - in.pos));

  {
    records::CapturedStreams streams;
    records::RecordUnits units(streams, {});
    const int status = records::runToEnd(units, [&] {
      records::openUnit(units, 6, outPath, records::OpenStatus::kUnknown);
      records::WriteStatement statement(units, 6, layout);
      for (const records::Target& item : items.list) statement.put(item);
      statement.finish();
    });
    if (status != records::EXIT_NORMAL) checkEnd(status, streams);
  }
  {
    records::CapturedStreams streams;
    records::RecordUnits units(streams, {});
    const int status = records::runToEnd(units, [&] {
      records::openUnit(units, 5, inPath, records::OpenStatus::kOld);
      const records::ReadResult result =
          records::readUnit(units, 5, layout, items.list, endBranch);
      if (result == records::ReadResult::kEndOfFile && !endBranch) {
        std::abort();
      }
    });
    if (status != records::EXIT_NORMAL) checkEnd(status, streams);
  }
  return 0;
}
