#include "core/frame_timer.h"

#include <atomic>

#include "platform/system/clock.h"

namespace quar {
namespace {

/// The real time of the last start, which the first use of the stopwatch is.
std::atomic<double>& StartTime() {
  static std::atomic<double> start = Clock::RealTime();
  return start;
}

}  // namespace

void FrameTimer::Start() { StartTime() = Clock::RealTime(); }

std::uint32_t FrameTimer::getTimer() {
  const double start = StartTime();
  return static_cast<std::uint32_t>(static_cast<std::int64_t>((Clock::RealTime() - start) * 1000));
}

std::int64_t FrameTimer::GetTimeStamp() { return std::chrono::system_clock::to_time_t(Clock::Now()); }

}  // namespace quar
