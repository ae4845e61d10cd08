#include "core/game_out_log_tool.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <system_error>
#include <thread>

#include <fmt/format.h>
#include <unistd.h>

#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/engine/engine.h"
#include "platform/system/clock.h"
#include "platform/system/file_system.h"
#include "platform/system/worker.h"
#include "platform/text/unicode.h"

namespace quar {
namespace {

constexpr std::size_t kMaxUndrainedBytes = std::size_t{8} << 20;
constexpr std::chrono::seconds kPassPeriod(1);

/// Cuts a file back to `size` bytes, or says that it cannot: the caller is already handling a failure.
bool CutBack(const std::string& path, std::int64_t size) {
  for (;;) {
    if (truncate(path.c_str(), size) == 0) return true;
    if (errno != EINTR) return false;
  }
}

/// How much of a failed write reached a file that was `size` bytes long before it, or 0 when that is unknown.
std::size_t WrittenSince(const File& file, std::int64_t size) {
  try {
    return static_cast<std::size_t>(std::max<std::int64_t>(file.Size() - size, 0));
  } catch (...) {
    return 0;
  }
}

}  // namespace

void GameOutLogTool::Pending::Trim() {
  while (writers == 0 && bytes > kMaxUndrainedBytes) {
    bytes -= m_WriteTxt.front().size();
    m_WriteTxt.pop_front();
  }
}

/// The one writer of a file: its thread makes a pass a second until a write fails. The destructor stops the thread
/// and makes the last pass.
class GameOutLogTool::Writer {
 public:
  /// `fresh` deletes a file of that name first.
  Writer(std::string path, bool fresh)
      : m_path(std::move(path)), m_file(std::in_place, m_path, fresh), m_thread(std::bind_front(&Writer::Turn, this)) {}

  ~Writer() {
    m_thread.Stop();
    Console::Guard([this] { Pass(); });
  }

  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  /// Whether a write has failed, which closed the file and ended the thread.
  bool Failed() EXCLUDES(m_fileLock) {
    const MutexLock lock(m_fileLock);
    return !m_file;
  }

 private:
  static File Open(const std::string& path, bool fresh) {
    if (fresh) DeleteFile(path);
    CreateDirectories(DirectoryOf(path));
    return {path, File::Mode::Append};
  }

  /// Counts an open file among the writers of `Pending`, from before the thread starts until the file closes, also
  /// when the thread cannot start.
  class OpenFile {
   public:
    OpenFile(const std::string& path, bool fresh) : m_file(Open(path, fresh)) {
      const MutexLock lock(m_pending.sObjLock);
      ++m_pending.writers;
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
      const MutexLock lock(m_pending.sObjLock);
      --m_pending.writers;
      m_pending.Trim();
    }

    File& operator*() { return m_file; }
    File* operator->() { return &m_file; }

   private:
    Pending& m_pending = ProcessWide<Pending>();
    File m_file;
  };

  std::chrono::milliseconds Turn(const std::stop_token& /*stop*/) EXCLUDES(m_fileLock) {
    try {
      Pass();
    } catch (...) {
      m_thread.RequestStop();
      throw;
    }
    return kPassPeriod;
  }

  /// Takes the waiting entries under the log lock and writes them without it. A new file begins with the byte-order
  /// mark. A write that fails is cut back off the file and closes it, and the entries wait again, first in line. When
  /// the file refuses to be cut back (a disk that the system made read-only after an error), what it already holds
  /// stays and only the rest of the batch waits, so that the torn entry is completed and none is written twice.
  void Pass() EXCLUDES(m_fileLock, m_pending.sObjLock) {
    const MutexLock lock(m_fileLock);
    if (!m_file) return;
    std::deque<std::string> batch;
    {
      const MutexLock pending(m_pending.sObjLock);
      batch.swap(m_pending.m_WriteTxt);
      m_pending.bytes = 0;
    }
    if (batch.empty()) return;

    std::int64_t size = -1;
    std::string text;
    try {
      size = (*m_file)->Size();
      text = size == 0 ? kUtf8Bom : "";
      for (const std::string& entry : batch) text += entry;
      (*m_file)->Write(AsBytes(text));
    } catch (...) {
      if (size >= 0 && !CutBack(m_path, size)) {
        const std::size_t written = WrittenSince(**m_file, size);
        if (written > 0) batch.assign(1, text.substr(std::min(written, text.size())));
      }
      {
        const MutexLock pending(m_pending.sObjLock);
        for (const std::string& entry : batch) m_pending.bytes += entry.size();
        std::ranges::move(m_pending.m_WriteTxt, std::back_inserter(batch));
        batch.swap(m_pending.m_WriteTxt);
      }
      m_file.reset();
      throw;
    }
  }

  Pending& m_pending = ProcessWide<Pending>();
  const std::string m_path;
  Mutex m_fileLock ACQUIRED_BEFORE(m_pending.sObjLock);
  std::optional<OpenFile> m_file GUARDED_BY(m_fileLock);
  /// Last, so that it starts when the rest is ready.
  Worker m_thread;
};

/// Every writer of the process, one per file.
class GameOutLogTool::Writers {
 public:
  /// Opens the writer of a file, unless one runs on it.
  void Open(const std::string& path) EXCLUDES(m_lock) {
    std::unique_ptr<Writer> failed;
    bool fresh = false;
    {
      const MutexLock lock(m_lock);
      const auto found = m_open.find(path);
      if (found != m_open.end()) {
        if (!found->second->Failed()) return;
        failed = std::move(found->second);
        m_open.erase(found);
      }
      fresh = m_opened.insert(path).second;
    }
    failed.reset();

    // A host or a code module may end the process with `exit` and no quit event.
    [[maybe_unused]] static const bool kClosesAtExit = std::atexit([] { ProcessWide<Writers>().CloseAll(); }) == 0;
    std::unique_ptr<Writer> writer;
    try {
      writer = std::make_unique<Writer>(path, fresh);
    } catch (const std::system_error& error) {
      throw IoError("cannot start the writer of " + path + ": " + error.what());
    }
    const MutexLock lock(m_lock);
    m_open.emplace(path, std::move(writer));
  }

  /// Stops every writer after its last pass. Outside the lock, since a writer's thread may still be logging a failure.
  void CloseAll() EXCLUDES(m_lock) {
    std::map<std::string, std::unique_ptr<Writer>> closing;
    {
      const MutexLock lock(m_lock);
      closing.swap(m_open);
    }
  }

  /// Two threads that opened files at once could both find a path closed; one thread in turn cannot.
  void CheckThread() {
    std::thread::id first;
    if (!m_thread.compare_exchange_strong(first, std::this_thread::get_id()) && first != std::this_thread::get_id()) {
      throw InvalidOperationError("GameOutLogTool::Init runs on the main thread only");
    }
  }

 private:
  Mutex m_lock;
  std::map<std::string, std::unique_ptr<Writer>> m_open GUARDED_BY(m_lock);
  /// Every file that a writer of this process has opened.
  std::set<std::string> m_opened GUARDED_BY(m_lock);
  /// The thread of `Init`.
  std::atomic<std::thread::id> m_thread;
};

GameOutLogTool::GameOutLogTool() : m_pending(ProcessWide<Pending>()) {}

GameOutLogTool::~GameOutLogTool() { Engine::QuitEvent() -= {this, &GameOutLogTool::OnDestroy}; }

void GameOutLogTool::Init() {
  ProcessWide<Writers>().CheckThread();  // Before anything of this object changes.
  const std::string path =
      Engine::Settings().storagePath + "/Logs/" + FormatTime(Clock::LocalNow(), "yyyy_MM_dd HH-mm-ss") + "outLog.txt";
  m_Path = path;
  Console::Info("[GameOutLogTool]LogFilePath=" + path);
  ProcessWide<Writers>().Open(path);
  if (!std::exchange(m_hooked, true)) Engine::QuitEvent() += {this, &GameOutLogTool::OnDestroy};
}

void GameOutLogTool::HandleLog(OptionalSystemTextView logString, OptionalSystemTextView stackTrace, LogKind type) {
  const MutexLock lock(m_pending.sObjLock);
  std::string_view tag;
  switch (type) {
    case LogKind::Error:
    case LogKind::Exception:
      if (!logString) throw ArgumentError("an error without a text cannot be logged");
      if (!(type == LogKind::Error ? m_errorReports : m_exceptionReports).emplace(*logString).second) return;
      tag = "[Error]";
      break;
    case LogKind::Warning: tag = "[Warning]"; break;
    case LogKind::Log: tag = "[Log]"; break;
    default: return;
  }

  const std::string time = FormatTime(Clock::LocalNow(), "[yyy-MM-dd HH:mm:ss]");
  m_pending.m_WriteTxt.push_back(
      fmt::format("{}.{}{}{}\n{}\n", m_pending.m_Index++, time, tag, logString.value_or(""), stackTrace.value_or("")));
  m_pending.bytes += m_pending.m_WriteTxt.back().size();
  m_pending.Trim();
}

void GameOutLogTool::OnDestroy() {
  Engine::QuitEvent() -= {this, &GameOutLogTool::OnDestroy};
  m_hooked = false;
  ProcessWide<Writers>().CloseAll();
}

}  // namespace quar
