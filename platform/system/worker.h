#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <thread>

namespace quar {

/// A thread that takes turns and sleeps between them until it is stopped. An exception that leaves a turn is written
/// to the console and the next turn follows. Workers that still run when the process exits are stopped before any
/// static object is destroyed.
class Worker {
 public:
  /// One turn. It returns how long to sleep before the next; a long turn should watch the token.
  using Turn = std::function<std::chrono::milliseconds(const std::stop_token&)>;

  explicit Worker(Turn turn);
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() { Stop(); }

  /// Ends a sleep at once and waits for a turn in progress. From inside a turn it only asks the thread to end.
  void Stop();

  /// Asks the thread to end without waiting for it.
  void RequestStop() { m_stop.request_stop(); }

  /// Sleeps, unless or until a stop is requested.
  static void Pause(const std::stop_token& stop, std::chrono::milliseconds duration);

  /// Gives the calling thread the highest priority that the process is allowed.
  static void RaisePriority();

 private:
  friend class RunningWorkers;

  std::stop_source m_stop;
  std::thread m_thread;
};

}  // namespace quar
