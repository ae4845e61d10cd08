#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

namespace quar {

/// `co_await WaitSeconds(2)` goes on in the first frame that begins at least that much game time later.
struct WaitSeconds {
  double seconds;
};

/// `co_await NextFrame()` goes on in the next frame.
struct NextFrame {};

/// A coroutine that the frame loop resumes. It does nothing until a component starts it (`Component::StartRoutine`)
/// or another routine drives it to its end with `co_await`, which also passes on its exception.
///
/// A routine outlives the call that made it, so it takes its arguments by value.
class [[nodiscard]] Routine {
 public:
  struct promise_type;

  Routine(Routine&& other) noexcept : m_frame(std::exchange(other.m_frame, nullptr)) {}
  Routine& operator=(Routine&&) = delete;
  ~Routine() {
    if (m_frame) m_frame.destroy();
  }

 private:
  friend class RunningRoutine;

  explicit Routine(std::coroutine_handle<promise_type> frame) : m_frame(frame) {}

  /// Runs up to the next wait and gives its seconds; none when the routine has ended or `stopped` became true.
  std::optional<double> Advance(const bool& stopped);
  void RethrowError() const;

  std::coroutine_handle<promise_type> m_frame;
};

struct Routine::promise_type {
  struct InnerEnd : std::suspend_always {
    std::optional<Routine>& inner;
    void await_resume() {
      const Routine ended = std::move(*inner);  // NOLINT(bugprone-unchecked-optional-access)
      inner.reset();
      ended.RethrowError();
    }
  };

  Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
  std::suspend_always initial_suspend() { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception() { error = std::current_exception(); }

  std::suspend_always await_transform(NextFrame) { return await_transform(WaitSeconds{0}); }
  std::suspend_always await_transform(WaitSeconds wait) {
    seconds = wait.seconds;
    return {};
  }
  InnerEnd await_transform(Routine&& routine) {
    inner.emplace(std::move(routine));
    return {{}, inner};
  }

  double seconds = 0;
  std::optional<Routine> inner;
  std::exception_ptr error;
};

/// A routine that a component has started.
class RunningRoutine {
 public:
  explicit RunningRoutine(Routine routine) : m_routine(std::move(routine)) {}

  bool IsDone() const { return m_done; }

  /// The routine is never resumed again. Stopped from inside itself, it runs on to its next wait.
  void Stop();

 private:
  friend class Component;
  void ResumeIfDue();

  std::optional<Routine> m_routine;
  double m_dueTime = 0;
  std::int64_t m_dueFrame = 0;
  bool m_running = false;
  bool m_done = false;
};

}  // namespace quar
