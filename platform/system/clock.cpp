#include "platform/system/clock.h"

#include <atomic>
#include <ctime>
#include <optional>

#include <fmt/core.h>

namespace quar {
namespace {

namespace chrono = std::chrono;

const auto kProcessStart = chrono::steady_clock::now();

std::atomic<double> s_frameTime = 0;
std::atomic<std::int64_t> s_frameCount = 0;
std::atomic<bool> s_nowIsSet = false;
std::atomic<Clock::Time> s_setNow;

}  // namespace

std::string FormatTime(LocalTime time, std::string_view format) {
  const auto day = chrono::floor<chrono::days>(time);
  const chrono::year_month_day date(day);
  const chrono::hh_mm_ss clock(time - day);
  const auto field = [&](char letter, std::size_t run) -> std::optional<std::int64_t> {
    switch (letter) {
      case 'y': return run <= 2 ? static_cast<int>(date.year()) % 100 : static_cast<int>(date.year());
      case 'M': return static_cast<unsigned>(date.month());
      case 'd': return static_cast<unsigned>(date.day());
      case 'H': return clock.hours().count();
      case 'm': return clock.minutes().count();
      case 's': return clock.seconds().count();
      default: return std::nullopt;
    }
  };

  std::string text;
  while (!format.empty()) {
    const std::size_t run = std::min(format.find_first_not_of(format[0]), format.size());
    const auto number = field(format[0], run);
    text += number ? fmt::format("{:0{}}", *number, run) : std::string(run, format[0]);
    format.remove_prefix(run);
  }
  return text;
}

double Clock::FrameTime() { return s_frameTime; }
std::int64_t Clock::FrameCount() { return s_frameCount; }
double Clock::RealTime() { return chrono::duration<double>(chrono::steady_clock::now() - kProcessStart).count(); }
Clock::Time Clock::Now() { return s_nowIsSet ? s_setNow.load() : chrono::system_clock::now(); }

LocalTime Clock::ToLocal(Time time) {
  const std::time_t seconds = chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&seconds, &local);
  return LocalTime(chrono::floor<chrono::milliseconds>(time.time_since_epoch()) + chrono::seconds(local.tm_gmtoff));
}

void Clock::SetNow(Time time) {
  s_setNow = time;
  s_nowIsSet = true;
}

void Clock::BeginFrame(double seconds) {
  s_frameTime += seconds;
  ++s_frameCount;
  s_setNow = s_setNow.load() + chrono::round<Time::duration>(chrono::duration<double>(seconds));
}

}  // namespace quar
