#include "core/game_out_log_tool.h"

#include <deque>
#include <functional>
#include <mutex>

#include <fmt/format.h>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/engine.h"
#include "platform/file_system.h"
#include "platform/unicode.h"
#include "platform/worker.h"

namespace quar {
namespace {

constexpr std::size_t kMaxUndrainedBytes = std::size_t{8} << 20;

/// The entries that wait for a writer. The lock also guards the report sets and is held during a write.
struct Pending {
  std::mutex sObjLock;
  std::deque<std::string> m_WriteTxt;
  std::size_t bytes = 0;
  std::int64_t m_Index = 0;
  int writers = 0;
};

}  // namespace

class GameOutLogTool::Writer {
 public:
  explicit Writer(const std::string& path) : m_file(std::in_place, path, File::Mode::Append) {
    m_file->Write(AsBytes(kUtf8Bom));  // NOLINT(bugprone-unchecked-optional-access)
    const std::scoped_lock lock(m_pending.sObjLock);
    m_thread.emplace(std::bind_front(&Writer::WriteLogThread, this));
    ++m_pending.writers;
  }

  ~Writer() {
    m_thread.reset();
    Console::Guard([this] { Drain(true); });
  }

 private:
  /// One turn of the writer's thread: a pass a second.
  std::chrono::milliseconds WriteLogThread(const std::stop_token& /*stop*/) {
    Drain(false);
    return std::chrono::seconds(1);
  }

  /// After a write that fails, or the last one, the file is closed and entries stay in memory.
  void Drain(bool last) {
    const std::scoped_lock lock(m_pending.sObjLock);
    if (!m_file) return;
    try {
      m_file->Write(AsBytes(fmt::to_string(fmt::join(m_pending.m_WriteTxt, ""))));
    } catch (...) {
      Close();
      throw;
    }
    m_pending.m_WriteTxt.clear();
    m_pending.bytes = 0;
    if (last) Close();
  }

  void Close() {
    m_file.reset();
    --m_pending.writers;
  }

  Pending& m_pending = ProcessWide<Pending>();
  std::optional<File> m_file;
  std::optional<Worker> m_thread;
};

GameOutLogTool::GameOutLogTool() = default;

GameOutLogTool::~GameOutLogTool() { OnDestroy(); }

void GameOutLogTool::Init() {
  const std::string path =
      Engine::Settings().storagePath + "/Logs/" + FormatTime(Clock::LocalNow(), "yyyy_MM_dd HH-mm-ss") + "outLog.txt";
  m_Path = path;
  Console::Info("[GameOutLogTool]LogFilePath=" + path);
  DeleteFile(path);
  CreateDirectories(DirectoryOf(path));
  m_writers.push_back(std::make_unique<Writer>(path));
  if (m_writers.size() == 1) Engine::QuitEvent() += {this, &GameOutLogTool::OnDestroy};
}

void GameOutLogTool::HandleLog(std::string_view logString, std::string_view stackTrace, LogKind type) {
  auto& pending = ProcessWide<Pending>();
  const std::scoped_lock lock(pending.sObjLock);

  std::string_view tag;
  switch (type) {
    case LogKind::Error:
    case LogKind::Exception:
      if (!(type == LogKind::Error ? m_errorReports : m_exceptionReports).emplace(logString).second) return;
      tag = "[Error]";
      break;
    case LogKind::Warning: tag = "[Warning]"; break;
    case LogKind::Log: tag = "[Log]"; break;
    default: return;
  }

  const std::string time = FormatTime(Clock::LocalNow(), "[yyy-MM-dd HH:mm:ss]");
  pending.m_WriteTxt.push_back(fmt::format("{}.{}{}{}\n{}\n", pending.m_Index++, time, tag, logString, stackTrace));
  pending.bytes += pending.m_WriteTxt.back().size();
  while (pending.writers == 0 && pending.bytes > kMaxUndrainedBytes) {
    pending.bytes -= pending.m_WriteTxt.front().size();
    pending.m_WriteTxt.pop_front();
  }
}

void GameOutLogTool::OnDestroy() {
  Engine::QuitEvent() -= {this, &GameOutLogTool::OnDestroy};
  m_writers.clear();
}

}  // namespace quar
