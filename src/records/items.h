// Items: the values one statement reads or writes, in order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kajiyama::records {

// A text item of N bytes. Every text of the run state is 80 bytes.
template <std::size_t N>
using TextBytes = std::array<char, N>;
using Text80 = TextBytes<80>;

enum class ItemKind : unsigned char { kText, kInteger, kReal };

// One item, or an array of `count` items of one kind, first element first.
// A write never changes what `data` points to; a read fills it.
struct Item {
  ItemKind kind = ItemKind::kReal;
  void* data = nullptr;
  int count = 1;
  int length = 0;  // bytes of one text element
};

template <std::size_t N>
constexpr Item text(const TextBytes<N>& bytes) {
  return {ItemKind::kText, const_cast<char*>(bytes.data()), 1,
          static_cast<int>(N)};
}
// A fixed text of the program (a prompt): its length is the item's length.
constexpr Item text(std::string_view bytes) {
  return {ItemKind::kText, const_cast<char*>(bytes.data()), 1,
          static_cast<int>(bytes.size())};
}
constexpr Item integer(const int32_t& value) {
  return {ItemKind::kInteger, const_cast<int32_t*>(&value), 1, 0};
}
constexpr Item real(const float& value) {
  return {ItemKind::kReal, const_cast<float*>(&value), 1, 0};
}
constexpr Item reals(std::span<const float> values) {
  return {ItemKind::kReal, const_cast<float*>(values.data()),
          static_cast<int>(values.size()), 0};
}

}  // namespace kajiyama::records
