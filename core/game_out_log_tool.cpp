#include "core/game_out_log_tool.h"

#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <set>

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

}  // namespace

/// The entries that wait for a writer. The lock also guards the report sets and the writers' files, and it is held
/// during a write.
struct GameOutLogTool::Pending {
  std::mutex sObjLock;
  std::deque<std::string> m_WriteTxt;
  std::size_t bytes = 0;
  std::int64_t m_Index = 0;
  /// The writers whose files are open.
  std::vector<Writer*> open;
  /// Every file that a writer of this process has opened.
  std::set<std::string> paths;
};

class GameOutLogTool::Writer {
 public:
  explicit Writer(const std::string& path) {
    // Whatever the order of the calls, `Init` never deletes a file that holds entries of this process.
    if (!Opened(path)) DeleteFile(path);
    CreateDirectories(DirectoryOf(path));
    m_file.emplace(path, File::Mode::Append);
    if (m_file->Size() == 0) m_file->Write(AsBytes(kUtf8Bom));  // NOLINT(bugprone-unchecked-optional-access)

    // A host or a code module may end the process with `exit` and no quit event.
    [[maybe_unused]] static const bool kLastPassesAtExit = std::atexit(&Writer::LastPasses) == 0;
    const std::scoped_lock lock(m_pending.sObjLock);
    m_pending.paths.insert(path);
    m_pending.open.push_back(this);
    m_thread.emplace(std::bind_front(&Writer::WriteLogThread, this));
  }

  ~Writer() {
    m_thread.reset();
    Console::Guard([this] {
      const std::scoped_lock lock(m_pending.sObjLock);
      LastPass();
    });
  }

 private:
  static bool Opened(const std::string& path) {
    Pending& pending = ProcessWide<Pending>();
    const std::scoped_lock lock(pending.sObjLock);
    return pending.paths.contains(path);
  }

  /// The last pass of every writer that still has its file open.
  static void LastPasses() {
    for (bool more = true; more;) {
      Console::Guard([&] {
        Pending& pending = ProcessWide<Pending>();
        const std::scoped_lock lock(pending.sObjLock);
        more = !pending.open.empty();
        if (more) pending.open.back()->LastPass();
      });
    }
  }

  /// One turn of the writer's thread: a pass a second, until a write fails.
  std::chrono::milliseconds WriteLogThread(const std::stop_token& /*stop*/) {
    const std::scoped_lock lock(m_pending.sObjLock);
    try {
      Pass();
    } catch (...) {
      m_thread->RequestStop();  // NOLINT(bugprone-unchecked-optional-access): it is set before the thread runs.
      throw;
    }
    return std::chrono::seconds(1);
  }

  // Both with the lock held. A write that fails closes the file, and the entries stay in memory.
  void Pass() {
    if (!m_file) return;
    try {
      m_file->Write(AsBytes(fmt::to_string(fmt::join(m_pending.m_WriteTxt, ""))));
    } catch (...) {
      Close();
      throw;
    }
    m_pending.m_WriteTxt.clear();
    m_pending.bytes = 0;
  }

  void LastPass() {
    Pass();
    Close();
  }

  void Close() {
    if (!m_file) return;
    m_file.reset();
    std::erase(m_pending.open, this);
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
  while (pending.open.empty() && pending.bytes > kMaxUndrainedBytes) {
    pending.bytes -= pending.m_WriteTxt.front().size();
    pending.m_WriteTxt.pop_front();
  }
}

void GameOutLogTool::OnDestroy() {
  Engine::QuitEvent() -= {this, &GameOutLogTool::OnDestroy};
  m_writers.clear();
}

}  // namespace quar
