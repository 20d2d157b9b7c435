// std::bit_cast, or where the C++ library lacks it (libc++ 13, which the
// WebAssembly build uses) the compiler's built-in that it is made of.
#pragma once

#include <bit>
#include <type_traits>

namespace kajiyama {

template <typename To, typename From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To
    bitCast(const From& from) noexcept {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

}  // namespace kajiyama
