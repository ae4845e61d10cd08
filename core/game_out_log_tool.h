#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/singleton.h"

namespace quar {

enum class LogKind { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

/// Writes the log file in the storage's "Logs" folder, once a second from a thread of its own. Its last pass runs at
/// the quit event or, when the process exits without one, at the exit. A failed write ends the writer. While no writer
/// runs (before `Init`, after a failed write, after the last pass) the newest 8 MiB of entries wait in memory.
class GameOutLogTool : public Singleton<GameOutLogTool> {
 public:
  GameOutLogTool();
  ~GameOutLogTool();

  /// Makes the file and starts one more writer; main thread only. A file of the same name is deleted, unless a writer
  /// of this process has opened it: then the new writer appends to it too. A file that cannot be made is an `IoError`.
  void Init();

  /// Queues an entry, from any thread. An error or exception with a text already seen, and an assertion, are dropped.
  void HandleLog(std::string_view logString, std::string_view stackTrace, LogKind type);

  const std::optional<std::string>& getOutLogPath() const { return m_Path; }

  /// Writes what is pending and stops the writer. The quit event calls it.
  void OnDestroy();

 private:
  class Writer;
  struct Pending;

  std::optional<std::string> m_Path;
  std::vector<std::unique_ptr<Writer>> m_writers;
  std::unordered_set<std::string> m_exceptionReports;
  std::unordered_set<std::string> m_errorReports;
};

}  // namespace quar
