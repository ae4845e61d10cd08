#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/base/errors.h"

namespace quar {

/// `co_await WaitSeconds(2)` goes on in the first frame that begins at least that much game time later.
struct WaitSeconds {
  double seconds;
};

/// `co_await NextFrame()` goes on in the next frame.
struct NextFrame {};

class RunningRoutine;
template <class Result = void>
class RoutineOf;

/// A coroutine that the frame loop resumes. It does nothing until a component starts it (`Component::StartRoutine`)
/// or another routine drives it to its end with `co_await`, which also passes on its exception.
///
/// A `RoutineOf<Result>` ends with `co_return` of a `Result`, and the `co_await` that drove it gives that value; a
/// routine that a component starts gives nothing. A routine that ends with an exception gives none and passes on the
/// exception instead.
///
/// A routine outlives the call that made it, so it takes its arguments by value.
using Routine = RoutineOf<void>;

namespace detail {

struct RoutinePromiseBase;
template <class Result>
struct RoutinePromise;

/// Owns the frame of a routine, whatever it gives.
class RoutineFrame {
 public:
  RoutineFrame(RoutineFrame&& other) noexcept
      : m_frame(std::exchange(other.m_frame, nullptr)), m_promise(other.m_promise) {}
  RoutineFrame& operator=(RoutineFrame&&) = delete;
  ~RoutineFrame() {
    if (m_frame) m_frame.destroy();
  }

 protected:
  RoutineFrame(std::coroutine_handle<> frame, RoutinePromiseBase& promise) : m_frame(frame), m_promise(&promise) {}

  /// The promise stays where it is when the routine moves.
  RoutinePromiseBase& Promise() const { return *m_promise; }

 private:
  friend class quar::RunningRoutine;
  friend struct RoutinePromiseBase;

  /// Runs up to the next wait and gives its seconds; none when the routine has ended or `stopped` became true.
  std::optional<double> Advance(const bool& stopped);
  void RethrowError() const;

  std::coroutine_handle<> m_frame;
  RoutinePromiseBase* m_promise;
};

struct RoutinePromiseBase {
  /// Resumes the awaiting routine once the routine that it drives has ended, and hands on how it ended.
  template <class Result>
  struct InnerEnd : std::suspend_always {
    std::optional<RoutineFrame>& inner;
    RoutinePromise<Result>& promise;  ///< The inner routine's, alive until it is released here.

    Result await_resume() {
      const RoutineFrame ended = std::move(*inner);  // NOLINT(bugprone-unchecked-optional-access)
      inner.reset();
      ended.RethrowError();
      if constexpr (!std::is_void_v<Result>) {
        // Taken before the frame goes. Every way through a routine that gives a result ends in `co_return value`, since
        // flowing off the end of one is undefined; the check only keeps a missing value from being read.
        if (!promise.result) throw InvalidOperationError("a routine ended without giving its result");
        return std::move(*promise.result);
      }
    }
  };

  std::suspend_always initial_suspend() { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void unhandled_exception() { error = std::current_exception(); }

  std::suspend_always await_transform(NextFrame) { return await_transform(WaitSeconds{0}); }
  std::suspend_always await_transform(WaitSeconds wait) {
    seconds = wait.seconds;
    return {};
  }
  template <class Result>
  InnerEnd<Result> await_transform(RoutineOf<Result>&& routine) {
    RoutinePromise<Result>& promise = routine.Promise();
    inner.emplace(std::move(routine));
    return {{}, inner, promise};
  }

  double seconds = 0;
  std::optional<RoutineFrame> inner;
  std::exception_ptr error;
};

template <class Result>
struct RoutinePromise : RoutinePromiseBase {
  RoutineOf<Result> get_return_object() {
    return RoutineOf<Result>(std::coroutine_handle<RoutinePromise>::from_promise(*this));
  }
  void return_value(Result value) { result.emplace(std::move(value)); }

  std::optional<Result> result;
};

template <>
struct RoutinePromise<void> : RoutinePromiseBase {
  RoutineOf<void> get_return_object();
  void return_void() {}
};

}  // namespace detail

template <class Result>
class [[nodiscard]] RoutineOf : public detail::RoutineFrame {
 public:
  using promise_type = detail::RoutinePromise<Result>;

 private:
  friend promise_type;
  friend detail::RoutinePromiseBase;

  explicit RoutineOf(std::coroutine_handle<promise_type> frame) : RoutineFrame(frame, frame.promise()) {}

  promise_type& Promise() const { return static_cast<promise_type&>(RoutineFrame::Promise()); }
};

inline RoutineOf<void> detail::RoutinePromise<void>::get_return_object() {
  return RoutineOf<void>(std::coroutine_handle<RoutinePromise>::from_promise(*this));
}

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
