#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace quar::example {

/// A program that runs beside this one, and is killed if nobody has waited for it.
class ChildProcess {
 public:
  /// All that it prints goes to `outputFile`.
  ChildProcess(std::vector<std::string> command, const std::string& outputFile);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t Id() const { return m_id; }

  /// Whether it has ended, without waiting; `Wait` still gives its exit code.
  bool HasEnded() const;

  /// The exit code, or 128 plus the signal that ended it.
  int Wait();

 private:
  pid_t m_id = 0;
};

}  // namespace quar::example
