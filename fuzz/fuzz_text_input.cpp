// A and Aw input through readUnit on a file unit.
//
// Input: byte 0 gives the item length L (1 to 96), byte 1 the width (0 for
// A without a width, else 1 to 99), byte 2 the number of items (1 to 4, low
// bits) and whether the caller takes the end of the file (high bit); the
// rest is the file. The layout is (A) or (Aw), so each item after the first
// is read from the next record by reversion. Checked against the records of
// the file:
//   - each item read gets exactly its L bytes: the bytes of its field (up to
//     the record's end or a CR; with w > L after skipping w - L bytes), then
//     blanks; nothing around the item is touched;
//   - at the end of the file the caller that takes it gets kEndOfFile, the
//     items read keep their new values and the rest their old ones; any
//     other caller gets the failure stop F6501 with its whole message.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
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

constexpr int GUARD = 16;
constexpr char GUARD_BYTE = '\x5a';
constexpr char OLD_BYTE = '\x7f';

// The records of a file: the bytes before each LF, and the bytes after the
// last LF when the file does not end with one.
std::vector<std::string_view> recordsOf(std::string_view file) {
  std::vector<std::string_view> result;
  while (!file.empty()) {
    const std::size_t lineEnd = file.find('\n');
    if (lineEnd == std::string_view::npos) {
      result.push_back(file);
      break;
    }
    result.push_back(file.substr(0, lineEnd));
    file.remove_prefix(lineEnd + 1);
  }
  return result;
}

std::string expectedItem(std::string_view record, int length, int width) {
  const std::size_t cr = record.find('\r');
  std::string_view field = record.substr(0, cr);
  if (width > length) {
    field.remove_prefix(
        std::min(field.size(), static_cast<std::size_t>(width - length)));
  }
  field = field.substr(0, static_cast<std::size_t>(std::min(width, length)));
  std::string item(field);
  item.resize(static_cast<std::size_t>(length), ' ');
  return item;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int length = data[0] % 96 + 1;
  const int widthByte = data[1] % 100;
  const int itemCount = data[2] % 4 + 1;
  const bool endBranch = (data[2] & 0x80) != 0;
  const std::string_view file(reinterpret_cast<const char*>(data) + 3,
                              size - 3);
  const int width = widthByte == 0 ? length : widthByte;

  const std::string path = kajiyama::fuzzing::scratchDir() + "/in.txt";
  kajiyama::fuzzing::writeBytes(path, data + 3, size - 3);

  const std::string layoutText =
      widthByte == 0 ? "(A)" : "(A" + std::to_string(widthByte) + ")";
  const records::LayoutParse parse = records::parseLayout(layoutText);
  if (!parse.error.empty()) std::abort();

  // The items side by side, each between guard bytes, holding old bytes.
  const int stride = length + 2 * GUARD;
  std::vector<char> buffer(static_cast<std::size_t>(stride * itemCount),
                           GUARD_BYTE);
  std::vector<records::Target> items;
  for (int i = 0; i < itemCount; ++i) {
    char* item = buffer.data() + i * stride + GUARD;
    std::memset(item, OLD_BYTE, static_cast<std::size_t>(length));
    items.push_back({records::ItemKind::kText, item, 1, length});
  }

  records::CapturedStreams streams;
  records::ReadResult result = records::ReadResult::kNormal;
  int status = -1;
  {
    records::RecordUnits units(streams, {});
    status = records::runToEnd(units, [&] {
      records::openUnit(units, 5, path, records::OpenStatus::kOld);
      result = records::readUnit(
          units, 5, parse.layout,
          std::span(items.data(), static_cast<std::size_t>(itemCount)),
          endBranch);
    });
  }

  const std::vector<std::string_view> fileRecords = recordsOf(file);
  const int recordsThere = static_cast<int>(fileRecords.size());
  const bool endMet = recordsThere < itemCount;
  if (endMet && !endBranch) {
    if (status != records::EXIT_FAILURE_STOP ||
        streams.error != records::failureText(records::recordFailure(
                             records::Failure::kEndOfFile,
                             records::Statement::kRead, path))) {
      std::abort();
    }
  } else {
    if (status != records::EXIT_NORMAL || !streams.error.empty()) std::abort();
    const records::ReadResult expected =
        endMet ? records::ReadResult::kEndOfFile : records::ReadResult::kNormal;
    if (result != expected) std::abort();
  }

  for (int i = 0; i < itemCount; ++i) {
    const char* slot = buffer.data() + i * stride;
    for (int g = 0; g < GUARD; ++g) {
      if (slot[g] != GUARD_BYTE || slot[GUARD + length + g] != GUARD_BYTE) {
        std::abort();  // a byte outside the item was written
      }
    }
    const std::string_view got(slot + GUARD, static_cast<std::size_t>(length));
    const std::string expected =
        i < recordsThere
            ? expectedItem(fileRecords[i], length, width)
            : std::string(static_cast<std::size_t>(length), OLD_BYTE);
    if (got != expected) std::abort();
  }
  return 0;
}
