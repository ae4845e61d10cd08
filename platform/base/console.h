#pragma once

#include <functional>
#include <string_view>
#include <utility>

namespace quar {

/// The platform's log. Any thread may write; lines go to standard error unless a sink is set.
class Console {
 public:
  enum class Level { Info, Warning, Error };
  using Sink = std::function<void(Level, std::string_view)>;

  static void Info(std::string_view text) { Write(Level::Info, text); }
  static void Warning(std::string_view text) { Write(Level::Warning, text); }
  static void Error(std::string_view text) { Write(Level::Error, text); }

  /// Runs `call`; an exception that leaves it is written as an error and goes no further.
  static void Guard(auto&& call) noexcept {
    try {
      call();
    } catch (...) {
      WriteCurrentError();
    }
  }

  /// The sink is called on the writer's thread, one line at a time. An empty one restores standard error.
  static void SetSink(Sink sink);

 private:
  static void Write(Level level, std::string_view text);
  static void WriteCurrentError();
};

}  // namespace quar
