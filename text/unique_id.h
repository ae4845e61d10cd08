#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quar {

/// The 64-bit names of game objects: an ident in the upper half and a serial in the lower, written "ident-serial".
struct UniqueID {
  static constexpr int mBlankSize = 32;
  static constexpr std::uint32_t mBlank = 0xFFFFFFFF;

  static std::uint64_t ToULong(std::uint32_t ident, std::uint32_t serial) {
    return std::uint64_t{ident} << mBlankSize | serial;
  }

  static void ToUInt(std::uint64_t data, std::uint32_t& ident, std::uint32_t& serial) {
    ident = static_cast<std::uint32_t>(data >> mBlankSize);
    serial = static_cast<std::uint32_t>(data & mBlank);
  }

  static std::u16string ToString(std::uint64_t data);

  /// 0 for a text without "-", and with a logged error for one whose halves are not numbers.
  static std::uint64_t FromString(std::u16string_view val);
};

}  // namespace quar
