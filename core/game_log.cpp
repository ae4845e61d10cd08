#include "core/game_log.h"

#include <fmt/core.h>

#include "core/game_out_log_tool.h"
#include "platform/base/console.h"
#include "platform/base/stack_trace.h"
#include "platform/system/clock.h"
#include "platform/text/number_text.h"

namespace quar {
namespace {

float m_RecordTime = 0;

std::string GetCodeLocation() { return StackTrace().ToString(); }

void Write(const std::string& text, LogKind kind, void (*toConsole)(std::string_view)) {
  GameOutLogTool::Instance().HandleLog(text, GetCodeLocation(), kind);
  toConsole(text);
}

}  // namespace

std::atomic<bool> GameLog::showLog = true;

void GameLog::Log(OptionalSystemTextView message, bool useColor) {
  if (!showLog) return;
  Write(useColor ? fmt::format("<color=green>{}----></color>", message.value_or(""))
                 : fmt::format("{}---->", message.value_or("")),
        LogKind::Log, Console::Info);
}

void GameLog::LogWarning(OptionalSystemTextView message) {
  if (showLog) Write(fmt::format("{}---->", message.value_or("")), LogKind::Warning, Console::Warning);
}

void GameLog::LogError(OptionalSystemTextView message) {
  Write(fmt::format("{}---->", message.value_or("")), LogKind::Error, Console::Error);
}

void GameLog::DonotForget(OptionalSystemTextView message) {
  Console::Info(fmt::format("<color=yellow>{}---->{}</color>", message.value_or(""), GetCodeLocation()));
}

void GameLog::Assert(bool bSucceed, OptionalSystemTextView faildString) {
  if (!bSucceed) Console::Error(fmt::format("断言失败!{}---->{}", faildString.value_or(""), GetCodeLocation()));
}

void GameLog::PrintTime(OptionalSystemTextView strText, bool bStart) {
  const auto now = static_cast<float>(Clock::FrameTime());
  const float elapsed = now - std::exchange(m_RecordTime, now);
  Console::Info(
      bStart ? fmt::format("<color=green>开始计时{}</color>", strText.value_or(""))
             : fmt::format("<color=green>{} 经历时间=={}秒</color>", strText.value_or(""), GeneralText(elapsed, 7)));
}

}  // namespace quar
