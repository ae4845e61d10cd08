#include "assets/thread_event.h"

#include <mutex>

#include "platform/console.h"

namespace quar {
namespace {

/// Guards every `callbacks` list. It is not held during a callback, which may therefore ask for the next atlas, and it
/// is taken after the lock of `ThreadManager`, never before it.
std::mutex s_callbacksLock;

std::optional<PVRLoadedCallback> CallbackAt(const std::vector<PVRLoadedCallback>& callbacks, std::size_t index) {
  const std::scoped_lock lock(s_callbacksLock);
  return index < callbacks.size() ? std::optional(callbacks[index]) : std::nullopt;
}

}  // namespace

void LoadPVRThreadEvent::AddCallback(PVRLoadedCallback cb) {
  const std::scoped_lock lock(s_callbacksLock);
  callbacks.push_back(std::move(cb));
}

void LoadPVRThreadEvent::InvokeCallback(const std::shared_ptr<PVR>& pvr) {
  for (std::size_t i = 0; const auto next = CallbackAt(callbacks, i); ++i) {
    try {
      if (next->HasTarget()) (*next)(pvr, args);
    } catch (...) {
      const ErrorReport error = CurrentError();
      Console::Error("LoadPVRThreadEvent.InvokeCallback:" + error.message);
      Console::Error("LoadPVRThreadEvent.InvokeCallback:" + error.stack);
    }
  }
}

}  // namespace quar
