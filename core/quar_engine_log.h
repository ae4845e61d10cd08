#pragma once

#include <string>

#include "platform/system/delegate.h"

namespace quar {

enum class QuarLogType { Info = 0, Warn = 1, Error = 2 };

/// The log of the service library. It has no output of its own: messages go to the handlers that the game installs,
/// on the thread that logs, which may be a worker or a socket's. Without a handler they are dropped.
struct QuarEngineLog {
  using QuarLogHandler = Delegate<void(const std::string& message, QuarLogType logtype)>;
  using QuarHintMsgHandler = Delegate<void(const std::string& message)>;

  static QuarLogHandler& sLogHandler;
  static QuarHintMsgHandler& sHintMsgHandler;

  static void Log(const std::string& message, QuarLogType logType = QuarLogType::Info) {
    sLogHandler(message, logType);
  }
  static void LogInfo(const std::string& message) { Log(message, QuarLogType::Info); }
  static void LogWarn(const std::string& message) { Log(message, QuarLogType::Warn); }
  static void LogError(const std::string& message) { Log(message, QuarLogType::Error); }
  static void AddHintMsg(const std::string& message) { sHintMsgHandler(message); }
};

}  // namespace quar
