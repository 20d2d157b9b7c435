// Items: the values one statement reads or writes, in order. What a write
// reads from (Item) and what a read fills (Target) are two types: a read
// into a constant does not compile.
#pragma once

#include <array>
#include <concepts>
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

// One item a write reads from, or an array of `count` items of one kind,
// first element first.
struct Item {
  ItemKind kind = ItemKind::kReal;
  const void* data = nullptr;
  int count = 1;
  int length = 0;  // bytes of one text element
};

// One item, or an array of them, that a read fills. A write may read from
// it as well.
struct Target {
  ItemKind kind = ItemKind::kReal;
  void* data = nullptr;
  int count = 1;
  int length = 0;  // bytes of one text element

  constexpr operator Item() const { return {kind, data, count, length}; }
};

template <std::size_t N>
constexpr Item text(const TextBytes<N>& bytes) {
  return {ItemKind::kText, bytes.data(), 1, static_cast<int>(N)};
}
template <std::size_t N>
constexpr Target text(TextBytes<N>& bytes) {
  return {ItemKind::kText, bytes.data(), 1, static_cast<int>(N)};
}
// A fixed text of the program (a prompt): its length is the item's length.
constexpr Item text(std::string_view bytes) {
  return {ItemKind::kText, bytes.data(), 1, static_cast<int>(bytes.size())};
}
constexpr Item integer(const int32_t& value) {
  return {ItemKind::kInteger, &value, 1, 0};
}
constexpr Target integer(int32_t& value) {
  return {ItemKind::kInteger, &value, 1, 0};
}
constexpr Item real(const float& value) {
  return {ItemKind::kReal, &value, 1, 0};
}
constexpr Target real(float& value) { return {ItemKind::kReal, &value, 1, 0}; }
constexpr Item reals(std::span<const float> values) {
  return {ItemKind::kReal, values.data(), static_cast<int>(values.size()), 0};
}
// Values a read can fill: a span of floats, or what converts to one.
template <class Values>
requires std::convertible_to<Values&&, std::span<float>>
constexpr Target reals(Values&& values) {
  const std::span<float> span = values;
  return {ItemKind::kReal, span.data(), static_cast<int>(span.size()), 0};
}

}  // namespace kajiyama::records
