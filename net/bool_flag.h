#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <string>

#include "core/quar_engine_log.h"

namespace quar {

/// Booleans packed into one integer, which is also their wire form. A position at or beyond the width is logged and
/// reads as false. A negative one counts modulo 32, or modulo 64 in the widest set.
template <std::unsigned_integral Bits>
struct BoolFlag {
  bool getValue(int pos) const { return (flag & MaskOf(pos)) != 0; }
  void setValue(int pos, bool value) { flag = static_cast<Bits>(value ? flag | MaskOf(pos) : flag & ~MaskOf(pos)); }
  void setValueAll(bool value) { flag = value ? std::numeric_limits<Bits>::max() : 0; }

  Bits flag = 0;

 private:
  static Bits MaskOf(int pos) {
    constexpr int kWidth = std::numeric_limits<Bits>::digits;
    if (pos < kWidth) return static_cast<Bits>(std::uint64_t{1} << (pos & (kWidth == 64 ? 63 : 31)));
    const char* const name = kWidth == 16 ? "ushort" : kWidth == 32 ? "UInt" : "ulong";
    QuarEngineLog::LogError(std::to_string(pos) + "超出" + name + "可表示的范围");
    return 0;
  }
};

using BoolFlagUShort = BoolFlag<std::uint16_t>;
using BoolFlagUInt = BoolFlag<std::uint32_t>;
using BoolFlagULong = BoolFlag<std::uint64_t>;

}  // namespace quar
