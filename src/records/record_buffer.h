// The bytes of the record a write statement is building. A unit keeps one
// and every statement on the unit reuses it, so its room, once grown to the
// longest record, is never given back.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace kajiyama::records {

class RecordBuffer {
 public:
  RecordBuffer() { grow(INITIAL_CAPACITY); }

  std::string_view view() const { return {bytes_.get(), size_}; }
  std::size_t size() const { return size_; }
  void clear() { size_ = 0; }

  // Lengthens the record by `count` bytes and returns where they go; the
  // caller writes all of them.
  char* extend(std::size_t count) {
    if (capacity_ - size_ < count) grow(size_ + count);
    char* const at = bytes_.get() + size_;
    size_ += count;
    return at;
  }
  // The same, with at least `room` bytes of capacity after the new end that
  // the caller may use as scratch: they are not part of the record, and
  // whatever is written there is overwritten by the next bytes appended.
  char* extendWithRoom(std::size_t count, std::size_t room) {
    if (capacity_ - size_ < count + room) grow(size_ + count + room);
    char* const at = bytes_.get() + size_;
    size_ += count;
    return at;
  }
  void append(std::string_view bytes) {
    std::memcpy(extend(bytes.size()), bytes.data(), bytes.size());
  }
  void appendRepeated(char byte, std::size_t count) {
    std::memset(extend(count), byte, count);
  }
  // Blanks, as the nX in front of a field leaves them: a few, written with
  // one store of 16 bytes into the room after them.
  void appendBlanks(std::size_t count) {
    if (count > SHORT_BLANKS) {
      appendRepeated(' ', count);
      return;
    }
    static constexpr char BLANKS[SHORT_BLANKS + 1] = "                ";
    std::memcpy(extendWithRoom(count, SHORT_BLANKS), BLANKS, SHORT_BLANKS);
  }

 private:
  static constexpr std::size_t SHORT_BLANKS = 16;
  // Records of the report are up to 129 bytes, console records shorter.
  static constexpr std::size_t INITIAL_CAPACITY = 256;

  void grow(std::size_t needed) {
    std::size_t capacity = capacity_ == 0 ? INITIAL_CAPACITY : capacity_;
    while (capacity < needed) capacity *= 2;
#if defined(__cpp_lib_smart_ptr_for_overwrite)
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
#else
    // Left uninitialised, as make_unique_for_overwrite leaves them.
    std::unique_ptr<char[]> bytes(new char[capacity]);
#endif
    if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace kajiyama::records
