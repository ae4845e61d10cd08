#pragma once

#include <array>
#include <cstdint>
#include <string_view>

/// The constants that the readers and the writers of our formats must agree on. They obscure; they protect nothing.
/// Changing one makes every published file unreadable.
namespace quar::format_keys {

inline constexpr std::uint8_t kStringXor = 0x5A;
inline constexpr std::uint8_t kLuaXor = 0x3C;
inline constexpr std::uint8_t kZipPackHead = 0xA7;
inline constexpr std::array<std::uint8_t, 8> kCodePackGroup = {0x31, 0x6B, 0x12, 0x4D, 0x9E, 0x27, 0xC5, 0x58};
inline constexpr int kBundleOffset = 0x2B;
inline constexpr std::uint8_t kRemoteOffsetMask = 0x6D;
inline constexpr int kRemoteOffsetShift = 2;
inline constexpr int kLuaPackModulus = 251;
inline constexpr std::uint8_t kLuaPackDefault = 0x7E;
inline constexpr std::string_view kBundleSignature = "QUARBDL";

inline constexpr std::array<std::uint8_t, 256> kSubstitution = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t value = 0; value < table.size(); ++value) table[value] = static_cast<std::uint8_t>(167 * value + 13);
  return table;
}();

}  // namespace quar::format_keys
