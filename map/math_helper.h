#pragma once

#include <array>
#include <string>

#include "platform/engine/value.h"

namespace quar {

/// The step to one of a cell's eight neighbours.
struct TowardDelta {
  int x = 0;
  int y = 0;

  bool SameLocate(const TowardDelta& other) const { return x == other.x && y == other.y; }
  bool Equals(const Value& other) const { return other.As<TowardDelta>() && SameLocate(other.Get<TowardDelta>()); }
  /// "1, -1".
  std::u16string ToString() const { return TextOf(x) + u", " + TextOf(y); }
};

struct MathHelper {
  static constexpr std::u16string_view chSemon = u";";
  static constexpr std::array<TowardDelta, 8> animatorToward = {
      {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}}};

  /// In the order in which a goal at a range is looked for.
  static const std::array<TowardDelta, 8>& GetAllTowardDelta() { return animatorToward; }
};

}  // namespace quar
