#include "platform/system/worker.h"

#include <optional>
#include <set>

#include <sys/resource.h>
#include <unistd.h>

#include "platform/base/console.h"
#include "platform/base/mutex.h"
#include "platform/base/process_wide.h"

namespace quar {

/// The workers of the process, so that those still running at exit are stopped in time.
class RunningWorkers {
 public:
  void Start(Worker& worker, auto body) EXCLUDES(m_lock) {
    const MutexLock lock(m_lock);
    worker.m_thread = std::thread([this, body = std::optional(std::move(body))]() mutable {
      (*body)();
      body.reset();
      const MutexLock ending(m_lock);
      --m_threadCount;
      m_threadEnded.NotifyAll();
    });
    ++m_threadCount;
    m_workers.insert(&worker);
  }

  void Stop(Worker& worker) EXCLUDES(m_lock) { End(Take(&worker)); }

  void StopAll() EXCLUDES(m_lock) {
    while (std::optional<Ending> ending = Take(nullptr)) End(std::move(ending));
    // Those that stopped themselves have nobody to join them.
    const MutexLock lock(m_lock);
    while (m_threadCount != 0) m_threadEnded.Wait(m_lock);
  }

 private:
  struct Ending {
    std::thread thread;
    std::stop_source stop;
  };

  /// Takes `worker`, or any worker when it is null, off the list. Its thread is then the caller's to end.
  std::optional<Ending> Take(Worker* worker) EXCLUDES(m_lock) {
    const MutexLock lock(m_lock);
    if (worker == nullptr && !m_workers.empty()) worker = *m_workers.begin();
    if (worker == nullptr || m_workers.erase(worker) == 0) return std::nullopt;
    return Ending{std::move(worker->m_thread), worker->m_stop};
  }

  /// Waits without the lock, since the turn in progress may start or stop other workers.
  static void End(std::optional<Ending> ending) {
    if (!ending) return;
    ending->stop.request_stop();
    if (ending->thread.get_id() == std::this_thread::get_id()) {
      ending->thread.detach();
    } else {
      ending->thread.join();
    }
  }

  Mutex m_lock;
  std::set<Worker*> m_workers GUARDED_BY(m_lock);
  int m_threadCount GUARDED_BY(m_lock) = 0;
  CondVar m_threadEnded;
};

namespace {

// `exit` destroys its own thread's thread-local objects before any static object, so this is the last moment at which
// a turn can still rely on everything it uses. The library is loaded on the main thread.
const bool kStopsWorkersAtExit = [] {
  thread_local const struct ExitWatch {
    ~ExitWatch() { ProcessWide<RunningWorkers>().StopAll(); }
  } watch;
  return true;
}();

}  // namespace

Worker::Worker(Turn turn) {
  ProcessWide<RunningWorkers>().Start(*this, [turn = std::move(turn), stop = m_stop.get_token()] {
    std::chrono::milliseconds pause(1);
    while (!stop.stop_requested()) {
      Console::Guard([&] { pause = turn(stop); });
      Pause(stop, pause);
    }
  });
}

void Worker::Stop() { ProcessWide<RunningWorkers>().Stop(*this); }

void Worker::Pause(const std::stop_token& stop, std::chrono::milliseconds duration) {
  if (duration.count() <= 0) return;
  struct Sleep {
    Mutex lock;
    CondVar woken;
    bool stopped GUARDED_BY(lock) = false;
  } sleep;
  // Runs at once when a stop was requested already, else on the thread that requests it.
  const std::stop_callback wake(stop, [&sleep] {
    const MutexLock lock(sleep.lock);
    sleep.stopped = true;
    sleep.woken.NotifyAll();
  });
  const auto deadline = std::chrono::steady_clock::now() + duration;
  const MutexLock lock(sleep.lock);
  while (!sleep.stopped && sleep.woken.WaitUntil(sleep.lock, deadline)) {
  }
}

void Worker::RaisePriority() {
  for (int niceness = PRIO_MIN; niceness < 0; ++niceness) {
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceness) == 0) return;
  }
}

}  // namespace quar
