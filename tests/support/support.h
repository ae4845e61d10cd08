#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "platform/base/bytes.h"
#include "platform/base/errors.h"
#include "platform/base/mutex.h"
#include "platform/engine/engine.h"

namespace quar::test {

using namespace std::chrono_literals;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;
using testing::StartsWith;

/// "0A ff" gives the two bytes.
Bytes Hex(std::string_view digits);
inline Bytes BytesOf(std::string_view text) { return ToBytes(AsBytes(text)); }

/// Creates missing directories.
void WriteFile(const std::string& path, std::string_view content);
inline void WriteFile(const std::string& path, ByteView content) { WriteFile(path, AsText(content)); }
std::string ReadText(const std::string& path);
/// The relative names of all files under `root`, sorted.
std::vector<std::string> FilesUnder(const std::string& root);

/// A file of the build, such as "bin/quar-player".
std::string BuiltFile(const std::string& name);
/// A code module that appends its number, 1 or 2, to `Singleton<std::vector<int>>` when it is loaded.
Bytes TestModule(int number);

/// Polls `condition` for up to 30 seconds of real time.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition);
/// The same, running a frame of `frameSeconds` of game time before each look.
[[nodiscard]] bool RunUntil(const std::function<bool()>& condition, double frameSeconds = 0);

struct Allocations {
  std::size_t count = 0;
  std::size_t bytes = 0;
  std::size_t freed = 0;  ///< Given back through the forms of `operator delete` that are told the size.
};
/// What `work` asks of `operator new`, and gives back, on this thread.
Allocations AllocationsOf(const std::function<void()>& work);

/// A list that any thread may add to.
template <class T>
class Collected {
 public:
  void Add(T item) EXCLUDES(m_lock) {
    const MutexLock lock(m_lock);
    m_items.push_back(std::move(item));
  }
  std::vector<T> All() const EXCLUDES(m_lock) {
    const MutexLock lock(m_lock);
    return m_items;
  }
  std::size_t Size() const EXCLUDES(m_lock) {
    const MutexLock lock(m_lock);
    return m_items.size();
  }
  [[nodiscard]] bool WaitFor(std::size_t count) const {
    return WaitUntil([&] { return Size() >= count; });
  }

 private:
  mutable Mutex m_lock;
  std::vector<T> m_items GUARDED_BY(m_lock);
};

/// Starts the engine on an empty package and storage in a temporary folder, and collects what is logged.
class EngineTest : public testing::Test {
 protected:
  EngineTest();
  ~EngineTest() override;

  void StartEngine(RunningPlatform platform = RunningPlatform::LinuxPlayer) const;
  std::string Path(const std::string& name) const { return m_root + "/" + name; }

  /// The console's lines behind "I ", "W " or "E ", and the engine log's behind "i ", "w " or "e ".
  std::vector<std::string> Log() const { return m_log.All(); }
  int CountLogged(std::string_view part) const;
  [[nodiscard]] bool WaitForLog(std::string_view part) const;

 private:
  std::string m_root;
  Collected<std::string> m_log;
};

}  // namespace quar::test
