#include "platform/system/worker.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>

#include <sys/resource.h>
#include <unistd.h>

#include "platform/base/console.h"
#include "platform/base/process_wide.h"

namespace quar {

class RunningWorkers {
 public:
  void Start(Worker& worker, auto body) {
    const std::scoped_lock lock(m_lock);
    worker.m_thread = std::thread([this, body = std::optional(std::move(body))]() mutable {
      (*body)();
      body.reset();
      const std::scoped_lock ending(m_lock);
      --m_threadCount;
      m_threadEnded.notify_all();
    });
    ++m_threadCount;
    m_workers.insert(&worker);
  }

  void Stop(Worker& worker) { Stop(std::unique_lock(m_lock), worker); }

  void StopAll() {
    for (std::unique_lock lock(m_lock); !m_workers.empty(); lock = std::unique_lock(m_lock)) {
      Stop(std::move(lock), **m_workers.begin());
    }
    // Those that stopped themselves have nobody to join them.
    std::unique_lock lock(m_lock);
    m_threadEnded.wait(lock, [this] { return m_threadCount == 0; });
  }

 private:
  /// Waits without the lock, since the turn in progress may start or stop other workers.
  void Stop(std::unique_lock<std::mutex> lock, Worker& worker) {
    if (m_workers.erase(&worker) == 0) return;
    std::thread thread = std::move(worker.m_thread);
    const std::stop_source stop = worker.m_stop;
    lock.unlock();

    stop.request_stop();
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
    } else {
      thread.join();
    }
  }

  std::mutex m_lock;
  std::set<Worker*> m_workers;
  int m_threadCount = 0;
  std::condition_variable m_threadEnded;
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
  std::mutex mutex;
  std::unique_lock lock(mutex);
  std::condition_variable_any().wait_for(lock, stop, duration, [] { return false; });
}

void Worker::RaisePriority() {
  for (int niceness = PRIO_MIN; niceness < 0; ++niceness) {
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceness) == 0) return;
  }
}

}  // namespace quar
