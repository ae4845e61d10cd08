#pragma once

#include <atomic>
#include <string_view>

namespace quar {

/// The application's log. Any thread may use it, except `PrintTime`, which belongs to the main thread.
struct GameLog {
  /// While false, `Log` and `LogWarning` do nothing.
  static std::atomic<bool> showLog;

  // To the console and the log file.
  static void Log(std::string_view message, bool useColor = false);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);

  // To the console only.
  static void DonotForget(std::string_view message = "不要忘");
  static void Assert(bool bSucceed, std::string_view faildString = "");
  /// Sets a mark in game time, and unless `bStart` first prints the seconds since the last mark.
  static void PrintTime(std::string_view strText = "", bool bStart = false);
};

}  // namespace quar
