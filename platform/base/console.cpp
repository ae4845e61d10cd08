#include "platform/base/console.h"

#include <array>
#include <cstdio>
#include <mutex>

#include "platform/base/errors.h"
#include "platform/base/process_wide.h"

namespace quar {
namespace {

struct Output {
  std::recursive_mutex lock;
  Console::Sink sink;
};

}  // namespace

void Console::SetSink(Sink sink) {
  auto& output = ProcessWide<Output>();
  const std::scoped_lock lock(output.lock);
  output.sink = std::move(sink);
}

void Console::Write(Level level, std::string_view text) {
  auto& output = ProcessWide<Output>();
  const std::scoped_lock lock(output.lock);
  if (output.sink) return output.sink(level, text);

  constexpr std::array kTags = {"[info] ", "[warning] ", "[error] "};
  const std::string line = kTags[static_cast<std::size_t>(level)] + std::string(text) + '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void Console::WriteCurrentError() {
  const ErrorReport error = CurrentError();
  Error(error.stack.empty() ? error.Text() : error.Text() + '\n' + error.stack);
}

}  // namespace quar
