/*
 * Gathers the requesters of one atlas and calls them when it is ready. `Join` and `InvokeCallback`
 * use `m_invoked` under one lock, so a callback is either in the list that gets called or turned
 * away.
 */
#include "assets/thread_event.h"

#include "platform/base/console.h"

namespace quar {

Mutex LoadPVRThreadEvent::m_lockObj;

void LoadPVRThreadEvent::AddCallback(PVRLoadedCallback cb) {
  const MutexLock lock(m_lockObj);
  callbacks.push_back(std::move(cb));
}

bool LoadPVRThreadEvent::Join(const PVRLoadedCallback& cb) {
  const MutexLock lock(m_lockObj);
  if (!m_invoked) callbacks.push_back(cb);
  return !m_invoked;
}

void LoadPVRThreadEvent::InvokeCallback(const std::shared_ptr<PVR>& pvr) {
  MutexLock lock(m_lockObj);
  m_invoked = true;
  // A copy, since `AddCallback` may grow the list once the lock is released.
  const std::vector<PVRLoadedCallback> requesters = callbacks;
  lock.Unlock();

  for (const PVRLoadedCallback& next : requesters) {
    try {
      if (next.HasTarget()) next(pvr, args);
    } catch (...) {
      const ErrorReport error = CurrentError();
      Console::Error("LoadPVRThreadEvent.InvokeCallback:" + error.message);
      Console::Error("LoadPVRThreadEvent.InvokeCallback:" + error.stack);
    }
  }
}

}  // namespace quar
