/*
 * Gives the tests their files, their waiting and a running engine. The waits all rest on one
 * polling loop, which either just looks or also runs a frame before each look. The fixture makes a
 * temporary folder, routes both logs into one locked list and starts the engine on that folder,
 * then undoes this in an order that keeps the last log lines.
 */
#include "tests/support/support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/quar_engine_log.h"
#include "platform/base/console.h"
#include "platform/system/file_system.h"
#include "platform/text/number_text.h"

namespace quar::test {

namespace fs = std::filesystem;

// Spaces go first, so the pairs count from the start however the digits are grouped: "0A ff"
// becomes "0Aff" and gives 10 and 255.
Bytes Hex(std::string_view digits) {
  std::string packed(digits);
  std::erase(packed, ' ');
  Bytes bytes;
  for (std::size_t i = 0; i < packed.size(); i += 2) bytes.push_back(Parse<std::uint8_t>(packed.substr(i, 2), 16));
  return bytes;
}

void WriteFile(const std::string& path, std::string_view content) {
  CreateDirectories(DirectoryOf(path));
  std::ofstream(path, std::ios::binary) << content;
}

std::string ReadText(const std::string& path) { return std::string(AsText(ReadFile(path))); }

// A missing root gives an empty list. The sort is needed because a directory is walked in no fixed
// order.
std::vector<std::string> FilesUnder(const std::string& root) {
  std::vector<std::string> names;
  if (!fs::exists(root)) return names;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) names.push_back(entry.path().lexically_relative(root));
  }
  std::ranges::sort(names);
  return names;
}

// Goes up from the running test to the folder above its own: from "/out/bin/some_test", the name
// "lib/x.so" gives "/out/lib/x.so".
std::string BuiltFile(const std::string& name) {
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / name;
}

Bytes TestModule(int number) { return ReadFile(BuiltFile("lib/libtest_module_" + std::to_string(number) + ".so")); }

// The condition is looked at before the clock, so it is tried at least once.
bool WaitUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(200us);
  }
  return true;
}

// A frame runs even if the condition already holds.
bool RunUntil(const std::function<bool()>& condition, double frameSeconds) {
  return WaitUntil([&] {
    Engine::RunFrame(frameSeconds);
    return condition();
  });
}

// `mkdtemp` writes the unique name over the X's in `m_root` itself, so `Path` is right from here
// on. Both handlers are set before the engine starts, so that its first lines are collected too.
EngineTest::EngineTest() : m_root(fs::temp_directory_path() / "quar test XXXXXX") {
  if (mkdtemp(m_root.data()) == nullptr) throw IoError("cannot make " + m_root);
  // The level serves as an index into the letters, so level 1 with the text "late" gives "W late".
  Console::SetSink([this](Console::Level level, std::string_view text) {
    m_log.Add("IWE"[static_cast<int>(level)] + (" " + std::string(text)));
  });
  QuarEngineLog::sLogHandler = [this](const std::string& text, QuarLogType type) {
    m_log.Add("iwe"[static_cast<int>(type)] + (" " + text));
  };
  StartEngine();
}

// The engine stops while the handlers are still set, to catch what it logs on the way out. They
// are then cleared because they hold `this`.
EngineTest::~EngineTest() {
  Engine::ShutDown();
  QuarEngineLog::sLogHandler = nullptr;
  Console::SetSink(nullptr);
  if (HasFailure()) {
    for (const std::string& line : Log()) std::cout << "  log: " << line.substr(0, 300) << '\n';
  }
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  fs::remove_all(m_root, ignored);
}

void EngineTest::StartEngine(RunningPlatform platform) const {
  Engine::Start({Path("package"), Path("storage"), platform, "com.example.game"});
}

int EngineTest::CountLogged(std::string_view part) const {
  return static_cast<int>(
      std::ranges::count_if(Log(), [&](const std::string& line) { return line.find(part) != std::string::npos; }));
}

bool EngineTest::WaitForLog(std::string_view part) const {
  return WaitUntil([&] { return CountLogged(part) > 0; });
}

}  // namespace quar::test
