#pragma once

#include <cstdint>

#include "platform/engine/value.h"

namespace quar {

/// A process-wide stopwatch in real time. Any thread may use it.
struct FrameTimer {
  static void Start();

  /// Milliseconds since `Start`, which runs first if it never has. It wraps after 49 days.
  static std::uint32_t getTimer();
  static std::uint32_t getTimer(const Value& /*obj*/) { return getTimer(); }

  /// Whole seconds since 1970-01-01 00:00 UTC.
  static std::int64_t GetTimeStamp();
};

}  // namespace quar
