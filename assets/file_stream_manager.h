#pragma once

#include "assets/async_file_operate.h"
#include "core/hot_fix_markers.h"
#include "core/locked_queue.h"
#include "core/singleton.h"
#include "platform/system/worker.h"

namespace quar {

/// The file thread. It performs one request per turn, in order. A missing file is passed over in silence; any other
/// failure is logged, and that request delivers nothing more.
class FileStreamManager : public Singleton<FileStreamManager> {
 public:
  static constexpr HotFixClsAttribute kHotFix{835};
  using Queue = std::deque<std::shared_ptr<AsyncFileOperate>>;

  /// Starts the thread, which sleeps for `pause` after every turn, busy or idle.
  explicit FileStreamManager(std::chrono::milliseconds pause = std::chrono::milliseconds(300));

  // From any thread.
  void AddFileOperate(std::shared_ptr<AsyncFileOperate> operate);
  void OnAsyncFileOperateDone(AsyncFileOperateCallback operate) { m_asyncFileOperates.Push(std::move(operate)); }
  /// A copy of the requests that wait.
  Queue queue() const { return m_queue.Snapshot(); }
  void SetQueue(Queue queue) { m_queue.Replace(std::move(queue)); }

  /// Runs the handlers of the results posted so far; call it once a frame on the main thread. A handler's exception
  /// reaches the caller, and the remaining results go out with the next call. The bytes that a handler leaves in its
  /// result are freed on the file thread.
  void ProcessMsg();

  /// Stops the thread for good, within a step of inflating: the entry being read is not delivered. Requests and results
  /// stay queued.
  void OnDestory() { m_thread.reset(); }
  const std::unique_ptr<Worker>& thread() const { return m_thread; }
  void SetThread(std::unique_ptr<Worker> thread) { m_thread = std::move(thread); }

 private:
  void OnThreadRun(const std::stop_token& stop);
  void ReadPack(const std::shared_ptr<AsyncFileOperate>& operate, const std::stop_token& stop);
  void FreeReturned() {
    while (m_returned.TryPop()) {
    }
  }

  /// The buffers of delivered results, freed by the thread between its steps: giving back a large one costs tens of
  /// milliseconds, which a frame cannot spare.
  LockedQueue<Bytes> m_returned;

  LockedQueue<std::shared_ptr<AsyncFileOperate>> m_queue;
  LockedQueue<AsyncFileOperateCallback> m_asyncFileOperates;
  std::unique_ptr<Worker> m_thread;  ///< Last, so that the thread stops before the queues that it uses go.
};

}  // namespace quar
