#pragma once

#include <map>
#include <mutex>

#include "assets/thread_event.h"
#include "core/locked_queue.h"
#include "core/singleton.h"
#include "platform/worker.h"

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

  ~ThreadManager() { OnDestory(); }

  /// Starts that many more workers.
  void Init(int threadNum);
  /// Stops all threads, waiting for a heavy call or for the file being written. Items stay queued. Main thread only.
  void OnDestory();

  void AddThreadEvent(std::shared_ptr<ThreadEvent> evt) { m_threadEvts.Push(std::move(evt)); }
  /// Ends the pending state of an atlas read, so that later requests no longer join it.
  void RemoveThreadEvent(const ThreadEvent& evt);

  /// Has a worker read the first entry of the zip `rootPath + pvrPath` whose name ends with `entryName`, and hand the
  /// atlas to `PVRLoadedDelegate`. While a read of the same zip is pending the callback joins that one, whatever its
  /// entry. An entry once found not to be an atlas is refused from then on. A request that fails is never answered.
  void AddPVRLoad(std::string rootPath, std::string pvrPath, std::string cachedName, std::string entryName,
                  PVRLoadedCallback callback, LoadOptions options, Args args);

  /// Heavy calls run one after another, in order.
  void AddHeavyCall(std::function<void()> action);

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
  PendingAtlases pvrLoadEvtDict() const;
  void SetPvrLoadEvtDict(PendingAtlases pending);
  /// By `pvrPath + "/" + entryName`.
  RefusedAtlases badPvrs() const;
  void SetBadPvrs(RefusedAtlases refused);
  std::shared_ptr<Worker> heavyThread() const;
  void SetHeavyThread(std::shared_ptr<Worker> thread);

  /// Runs on the worker that read the atlas. The usual handler hands the item back to the main thread, which makes the
  /// texture and calls `InvokeCallback`.
  OnPVRLoaded PVRLoadedDelegate;

 private:
  std::chrono::milliseconds OnUpdate(const std::stop_token& stop);
  std::chrono::milliseconds DoHeavyCall();
  void Perform(const std::shared_ptr<ThreadEvent>& evt, const std::stop_token& stop);
  void ReadPVR(const std::shared_ptr<LoadPVRThreadEvent>& evt);
  static void ExtractPakAssets(const ExtractThreadEvent& evt, const std::stop_token& stop);

  LockedQueue<std::shared_ptr<ThreadEvent>> m_threadEvts;
  LockedQueue<std::shared_ptr<ThreadEvent>> m_evtProcessed;
  LockedQueue<std::shared_ptr<HeavyFuncThreadEvent>> m_heavyEvts;

  /// Guards the rest. It is taken before the lock of `m_threadEvts` and that of the atlas callbacks, never after them.
  /// It is not re-entrant and need not be: no outside code runs while it is held, not even a console line, so a
  /// callback or a console sink may call the manager back.
  mutable std::mutex m_lockObj;
  PendingAtlases m_pvrLoadEvtDict;
  RefusedAtlases m_badPvrs;
  std::vector<std::shared_ptr<Worker>> m_threads;
  std::shared_ptr<Worker> m_heavyThread;
};

}  // namespace quar
