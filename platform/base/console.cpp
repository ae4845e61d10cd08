#include "platform/base/console.h"

#include <array>
#include <cstdio>

#include "platform/base/errors.h"
#include "platform/base/mutex.h"
#include "platform/base/process_wide.h"

namespace quar {
namespace {

/// The sink runs under the lock, against the rule, because its contract needs it: lines reach it one at a time, and
/// once SetSink returns the old sink is never called again, so a test may free what it captured. A sink may write a
/// line of its own, which takes the lock again on the same thread.
struct Output {
  RecursiveMutex lock;
  Console::Sink sink GUARDED_BY(lock);
};

}  // namespace

void Console::SetSink(Sink sink) {
  auto& output = ProcessWide<Output>();
  const RecursiveMutexLock lock(output.lock);
  output.sink = std::move(sink);
}

void Console::Write(Level level, std::string_view text) {
  auto& output = ProcessWide<Output>();
  const RecursiveMutexLock lock(output.lock);
  // A copy, since the sink may set another sink while it runs.
  if (const Sink sink = output.sink) return sink(level, text);

  constexpr std::array kTags = {"[info] ", "[warning] ", "[error] "};
  const std::string line = kTags[static_cast<std::size_t>(level)] + std::string(text) + '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void Console::WriteCurrentError() {
  const ErrorReport error = CurrentError();
  Error(error.stack.empty() ? error.Text() : error.Text() + '\n' + error.stack);
}

}  // namespace quar
