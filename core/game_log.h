#pragma once

#include <atomic>
#include <string_view>

#include "core/optional_text.h"

namespace quar {

/// The application's log. Any thread may use it, except `PrintTime`, which belongs to the main thread. A missing
/// message is an empty one.
struct GameLog {
  /// While false, `Log` and `LogWarning` do nothing.
  static std::atomic<bool> showLog;

  // To the console and the log file.
  static void Log(OptionalSystemTextView message, bool useColor = false);
  static void LogWarning(OptionalSystemTextView message);
  static void LogError(OptionalSystemTextView message);

  // To the console only.
  static void DonotForget(OptionalSystemTextView message = "不要忘");
  static void Assert(bool bSucceed, OptionalSystemTextView faildString = "");
  /// Sets a mark in game time, and unless `bStart` first prints the seconds since the last mark.
  static void PrintTime(OptionalSystemTextView strText = "", bool bStart = false);
};

}  // namespace quar
