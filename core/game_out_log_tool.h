#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_set>

#include "core/optional_text.h"
#include "core/singleton.h"
#include "platform/base/mutex.h"

namespace quar {

enum class LogKind { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

/// Writes the log file in the storage's "Logs" folder, once a second from a thread of its own. A file has one writer,
/// which takes the waiting entries under the log lock and writes them without it, so a thread that logs never waits
/// for the disk. The last pass runs at the quit event or, when the process exits without one, at the exit.
///
/// A failed write ends the writer and leaves no part of its entries in the file: they wait in memory, and a later
/// `Init` of the same file writes them. While no writer runs (before `Init`, after a failed write, after the last pass)
/// only the newest 8 MiB of entries are kept.
class GameOutLogTool : public Singleton<GameOutLogTool> {
 public:
  GameOutLogTool();
  ~GameOutLogTool();

  /// Makes the file and starts its writer. A file of the same name is deleted, unless a writer of this process has
  /// opened it: then its writer goes on, or after a failed write a new one appends to the file. A file that cannot be
  /// made, or a thread that the system refuses, is an `IoError`, and no writer runs.
  ///
  /// Main thread only, since it joins the quit event: a call from any thread other than the first caller's is an
  /// `InvalidOperationError`.
  void Init();

  /// Queues an entry, from any thread. An error or exception with a text already seen, and an assertion, are dropped.
  /// A missing text is an `ArgumentError` for an error or an exception, and an empty text otherwise.
  void HandleLog(OptionalSystemTextView logString, OptionalSystemTextView stackTrace, LogKind type);

  const std::optional<std::string>& getOutLogPath() const { return m_Path; }

  /// Writes what is pending and stops the writers. The quit event calls it.
  void OnDestroy();

 private:
  class Writer;
  class Writers;

  /// The entries of every object of this class, which wait for a writer.
  struct Pending {
    /// Taken after a writer's own lock.
    Mutex sObjLock;
    std::deque<std::string> m_WriteTxt GUARDED_BY(sObjLock);
    std::size_t bytes GUARDED_BY(sObjLock) = 0;
    std::int64_t m_Index GUARDED_BY(sObjLock) = 0;
    /// Writers whose file is open.
    int writers GUARDED_BY(sObjLock) = 0;

    /// Drops the oldest entries beyond 8 MiB while no writer runs.
    void Trim() REQUIRES(sObjLock);
  };

  Pending& m_pending;
  std::optional<std::string> m_Path;
  bool m_hooked = false;
  std::unordered_set<std::string> m_exceptionReports GUARDED_BY(m_pending.sObjLock);
  std::unordered_set<std::string> m_errorReports GUARDED_BY(m_pending.sObjLock);
};

}  // namespace quar
