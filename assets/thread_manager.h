#pragma once

#include <map>

#include "assets/thread_event.h"
#include "core/locked_queue.h"
#include "core/singleton.h"
#include "platform/base/mutex.h"
#include "platform/system/worker.h"

namespace quar {

/// A pool of workers that read atlases and unpack asset packs, and one more thread for heavy calls. Errors on those
/// threads go to the console, and the next item follows. Any thread may call it, except where said.
class ThreadManager : public QuarSingleton<ThreadManager> {
 public:
  using EventQueue = std::deque<std::shared_ptr<ThreadEvent>>;
  using HeavyQueue = std::deque<std::shared_ptr<HeavyFuncThreadEvent>>;
  using PendingAtlases = std::map<std::string, std::shared_ptr<LoadPVRThreadEvent>>;
  using RefusedAtlases = std::map<std::string, bool>;

  /// A suggestion for `Init`; nothing enforces it.
  static constexpr int sMaxThreadNum = 5;
  /// The most an atlas entry may inflate to. No texture that a phone can use comes near it; an entry that claims more
  /// is refused as damaged before a byte of it is read.
  static constexpr std::uint32_t kMaxAtlasBytes = std::uint32_t{256} << 20;

  ~ThreadManager() { OnDestory(); }

  /// Starts that many more workers.
  void Init(int threadNum) EXCLUDES(m_lockObj);
  /// Stops all threads and waits for them. A heavy call in progress runs to its end; an atlas being read stops within a
  /// step of inflating and is not handed on; an entry being unpacked stops within a chunk, leaves no file and calls
  /// nothing. Items stay queued. Main thread only.
  void OnDestory() EXCLUDES(m_lockObj);

  void AddThreadEvent(std::shared_ptr<ThreadEvent> evt) { m_threadEvts.Push(std::move(evt)); }
  /// Ends the pending state of an atlas read, so that later requests no longer join it.
  void RemoveThreadEvent(const ThreadEvent& evt) EXCLUDES(m_lockObj);

  /// Has a worker read the first entry of the zip `rootPath + pvrPath` whose name ends with `entryName`, and hand the
  /// atlas to `PVRLoadedDelegate`. While a read of the same zip is pending the callback joins that one, whatever its
  /// entry, unless that one's callbacks have begun to run. An entry once found not to be an atlas, or larger than
  /// `kMaxAtlasBytes`, is refused from then on. A request that fails is never answered.
  void AddPVRLoad(std::string rootPath, std::string pvrPath, std::string cachedName, std::string entryName,
                  PVRLoadedCallback callback, LoadOptions options, Args args) EXCLUDES(m_lockObj);

  /// Heavy calls run one after another, in order.
  void AddHeavyCall(std::function<void()> action) EXCLUDES(m_lockObj);

  /// Hands an item back, so that `ProcessMsg` runs its `doneCb`.
  void OnThreadEventDone(std::shared_ptr<ThreadEvent> evt) { m_evtProcessed.Push(std::move(evt)); }
  /// Call it once a frame on the main thread.
  void ProcessMsg();

  // The getters give copies, since the threads go on changing the real ones.
  EventQueue threadEvts() const { return m_threadEvts.Snapshot(); }
  void SetThreadEvts(EventQueue events) { m_threadEvts.Replace(std::move(events)); }
  HeavyQueue heavyEvts() const { return m_heavyEvts.Snapshot(); }
  void SetHeavyEvts(HeavyQueue events) { m_heavyEvts.Replace(std::move(events)); }
  /// By `pvrPath`.
  PendingAtlases pvrLoadEvtDict() const EXCLUDES(m_lockObj);
  void SetPvrLoadEvtDict(PendingAtlases pending) EXCLUDES(m_lockObj);
  /// By `pvrPath + "/" + entryName`.
  RefusedAtlases badPvrs() const EXCLUDES(m_lockObj);
  void SetBadPvrs(RefusedAtlases refused) EXCLUDES(m_lockObj);
  std::shared_ptr<Worker> heavyThread() const EXCLUDES(m_lockObj);
  void SetHeavyThread(std::shared_ptr<Worker> thread) EXCLUDES(m_lockObj);

  /// Runs on the worker that read the atlas. The usual handler hands the item back to the main thread, which makes the
  /// texture and calls `InvokeCallback`.
  OnPVRLoaded PVRLoadedDelegate;

 private:
  std::chrono::milliseconds OnUpdate(const std::stop_token& stop);
  std::chrono::milliseconds DoHeavyCall();
  void Perform(const std::shared_ptr<ThreadEvent>& evt, const std::stop_token& stop);
  void ReadPVR(const std::shared_ptr<LoadPVRThreadEvent>& evt, const std::stop_token& stop) EXCLUDES(m_lockObj);
  /// Ends the pending state of this very read, and not of a newer one of the same zip.
  void ForgetPending(const LoadPVRThreadEvent& evt) EXCLUDES(m_lockObj);
  void Refuse(const std::string& name) EXCLUDES(m_lockObj);
  static void ExtractPakAssets(const ExtractThreadEvent& evt, const std::stop_token& stop);

  LockedQueue<std::shared_ptr<ThreadEvent>> m_threadEvts;
  LockedQueue<std::shared_ptr<ThreadEvent>> m_evtProcessed;
  LockedQueue<std::shared_ptr<HeavyFuncThreadEvent>> m_heavyEvts;

  /// Guards the rest. It is taken before the lock of `m_threadEvts` and that of the atlas callbacks, never after them.
  /// It is not re-entrant and need not be: no outside code runs while it is held, not even a console line, so a
  /// callback or a console sink may call the manager back.
  mutable Mutex m_lockObj ACQUIRED_BEFORE(LoadPVRThreadEvent::m_lockObj);
  PendingAtlases m_pvrLoadEvtDict GUARDED_BY(m_lockObj);
  RefusedAtlases m_badPvrs GUARDED_BY(m_lockObj);
  std::vector<std::shared_ptr<Worker>> m_threads GUARDED_BY(m_lockObj);
  std::shared_ptr<Worker> m_heavyThread GUARDED_BY(m_lockObj);
};

}  // namespace quar
