#include "core/game_log.h"

#include <fmt/core.h>

#include "core/game_out_log_tool.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/number_text.h"
#include "platform/stack_trace.h"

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

void GameLog::Log(std::string_view message, bool useColor) {
  if (!showLog) return;
  Write(useColor ? fmt::format("<color=green>{}----></color>", message) : fmt::format("{}---->", message), LogKind::Log,
        Console::Info);
}

void GameLog::LogWarning(std::string_view message) {
  if (showLog) Write(fmt::format("{}---->", message), LogKind::Warning, Console::Warning);
}

void GameLog::LogError(std::string_view message) {
  Write(fmt::format("{}---->", message), LogKind::Error, Console::Error);
}

void GameLog::DonotForget(std::string_view message) {
  Console::Info(fmt::format("<color=yellow>{}---->{}</color>", message, GetCodeLocation()));
}

void GameLog::Assert(bool bSucceed, std::string_view faildString) {
  if (!bSucceed) Console::Error(fmt::format("断言失败!{}---->{}", faildString, GetCodeLocation()));
}

void GameLog::PrintTime(std::string_view strText, bool bStart) {
  const auto now = static_cast<float>(Clock::FrameTime());
  const float elapsed = now - std::exchange(m_RecordTime, now);
  Console::Info(bStart ? fmt::format("<color=green>开始计时{}</color>", strText)
                       : fmt::format("<color=green>{} 经历时间=={}秒</color>", strText, GeneralText(elapsed, 7)));
}

}  // namespace quar
