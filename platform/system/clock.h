#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace quar {

/// A reading of the local calendar and wall clock.
using LocalTime = std::chrono::local_time<std::chrono::milliseconds>;

/// Letters y, M, d, H, m and s stand for year, month, day, hour, minute and second, padded with zeros to the length of
/// their run; "y" and "yy" give the year within its century. Everything else is copied.
std::string FormatTime(LocalTime time, std::string_view format);

/// The engine's three clocks. Any thread may read them.
class Clock {
 public:
  using Time = std::chrono::system_clock::time_point;

  /// Seconds of game time at the start of this frame. It moves only when the engine runs a frame.
  static double FrameTime();
  static std::int64_t FrameCount();

  /// Seconds of real time since the process started.
  static double RealTime();

  static Time Now();
  static LocalTime ToLocal(Time time);
  static LocalTime LocalNow() { return ToLocal(Now()); }

  /// Detaches `Now` from the system's clock: from here on it starts at `time` and moves with the frame time.
  static void SetNow(Time time);

 private:
  friend class Engine;
  static void BeginFrame(double seconds);
};

}  // namespace quar
