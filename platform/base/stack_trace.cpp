#include "platform/base/stack_trace.h"

#include <unordered_map>

#include <dlfcn.h>
#include <execinfo.h>

#include "platform/base/mutex.h"
#include "platform/base/process_wide.h"
#include "platform/base/type_name.h"

namespace quar {
namespace {

/// Searching the symbol tables takes far longer than writing a log entry, so each address is searched once.
class FrameNames {
 public:
  const std::string& Of(void* address) EXCLUDES(m_lock) {
    {
      const MutexLock lock(m_lock);
      if (const auto known = m_names.find(address); known != m_names.end()) return known->second;
    }
    // Outside our lock: `dladdr` waits for the loader, and a module that is being loaded may log.
    Dl_info info{};
    const bool named = dladdr(address, &info) != 0 && info.dli_sname != nullptr;
    const MutexLock lock(m_lock);
    return m_names.try_emplace(address, named ? Demangle(info.dli_sname) : "").first->second;
  }

 private:
  Mutex m_lock;
  std::unordered_map<void*, std::string> m_names GUARDED_BY(m_lock);  ///< Its nodes stay where they are.
};

}  // namespace

StackTrace::StackTrace() { m_count = backtrace(m_frames.data(), static_cast<int>(m_frames.size())); }

std::string StackTrace::ToString() const {
  std::string text;
  for (int i = 1; i < m_count; ++i) {
    const std::string& name = ProcessWide<FrameNames>().Of(m_frames[static_cast<std::size_t>(i)]);
    if (name.empty()) continue;
    text += text.empty() ? "  at " : "\n  at ";
    text.append(name, 0, name.find('('));
  }
  return text;
}

}  // namespace quar
