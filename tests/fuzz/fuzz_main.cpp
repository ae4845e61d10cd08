// The libFuzzer entry. QUAR_FUZZ_TARGET names the target, whose seeds are written to QUAR_FUZZ_CORPUS when that is
// set. Without a target it lists them.

#include <cstdlib>
#include <iostream>

#include "core/game_log.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/system/file_system.h"
#include "tests/fuzz/fuzz_targets.h"

namespace {

void (*s_read)(quar::ByteView) = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  quar::GameLog::showLog = false;
  quar::Console::SetSink([](quar::Console::Level, std::string_view) {});

  const char* const wanted = std::getenv("QUAR_FUZZ_TARGET");
  const char* const corpus = std::getenv("QUAR_FUZZ_CORPUS");
  for (const auto& [name, read, seeds] : quar::test::FuzzTargets()) {
    if (wanted == nullptr) std::cout << name << '\n';
    if (wanted == nullptr || name != wanted) continue;
    s_read = read;
    for (std::size_t i = 0; corpus != nullptr && i < seeds.size(); ++i) {
      quar::ReplaceFile(quar::JoinPath(corpus, "seed-" + std::to_string(i)), seeds[i]);
    }
  }
  if (s_read == nullptr) std::exit(wanted == nullptr ? 0 : 2);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    s_read({data, size});
  } catch (const quar::Error&) {  // NOLINT(bugprone-empty-catch): refusing is what a reader should do.
  }
  return 0;
}
