#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include <unistd.h>

namespace quar::test {

/// The context switches of every thread of the process but `except`; with `waitsOnly`, only those in which a thread
/// waited for something, and not those in which another took its turn.
inline std::int64_t ContextSwitches(std::initializer_list<pid_t> except, bool waitsOnly = false) {
  std::int64_t count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (std::ranges::count(except, std::stoi(task.path().filename())) > 0) continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      const std::size_t name = line.find("voluntary_ctxt_switches:");
      if (name == 0 || (name == 3 && !waitsOnly)) count += std::stoll(line.substr(line.find(':') + 1));
    }
  }
  return count;
}

}  // namespace quar::test
