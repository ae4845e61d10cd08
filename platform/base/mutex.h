#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// Lock rules that clang checks with -Wthread-safety: a member marked GUARDED_BY(m) is touched only with `m` held, a
// function marked REQUIRES(m) is entered with it held and EXCLUDES(m) without it, and ACQUIRED_BEFORE states a lock
// order. Other compilers read them as nothing.
#if defined(__clang__)
#define QUAR_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define QUAR_THREAD_ANNOTATION(x)
#endif

#ifndef GUARDED_BY
#define CAPABILITY(x) QUAR_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY QUAR_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) QUAR_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) QUAR_THREAD_ANNOTATION(pt_guarded_by(x))
#define ACQUIRED_BEFORE(...) QUAR_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) QUAR_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define REQUIRES(...) QUAR_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) QUAR_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) QUAR_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) QUAR_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) QUAR_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) QUAR_THREAD_ANNOTATION(assert_capability(x))
#define RETURN_CAPABILITY(x) QUAR_THREAD_ANNOTATION(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS QUAR_THREAD_ANNOTATION(no_thread_safety_analysis)
#endif

namespace quar {

/// A `Native` mutex that the compiler can reason about. `Mutex` is the project's one; `RecursiveMutex`, which the
/// thread holding it may take again, is for a lock that must stay held while outside code runs and that code may come
/// back in: say at its use why it cannot be a `Mutex`.
template <class Native>
class CAPABILITY("mutex") BasicMutex {
 public:
  BasicMutex() = default;
  BasicMutex(const BasicMutex&) = delete;
  BasicMutex& operator=(const BasicMutex&) = delete;

  void Lock() ACQUIRE() { m_native.lock(); }
  void Unlock() RELEASE() { m_native.unlock(); }
  bool TryLock() TRY_ACQUIRE(true) { return m_native.try_lock(); }

  /// Tells the analysis that the lock is held where it cannot see so (a callback that runs under it).
  void AssertHeld() const ASSERT_CAPABILITY(this) {}

 private:
  friend class CondVar;
  Native m_native;
};

using Mutex = BasicMutex<std::mutex>;
using RecursiveMutex = BasicMutex<std::recursive_mutex>;

/// Holds a mutex for its scope. `Unlock` lets go early, for example before outside code runs, and `Lock` takes it
/// again; the destructor releases it only when held.
template <class LockedMutex>
class SCOPED_CAPABILITY BasicMutexLock {
 public:
  explicit BasicMutexLock(LockedMutex& mutex) ACQUIRE(mutex) : m_mutex(mutex) { m_mutex.Lock(); }
  BasicMutexLock(const BasicMutexLock&) = delete;
  BasicMutexLock& operator=(const BasicMutexLock&) = delete;
  ~BasicMutexLock() RELEASE() {
    if (m_held) m_mutex.Unlock();
  }

  void Unlock() RELEASE() {
    m_held = false;
    m_mutex.Unlock();
  }
  void Lock() ACQUIRE() {
    m_mutex.Lock();
    m_held = true;
  }

 private:
  LockedMutex& m_mutex;
  bool m_held = true;
};

using MutexLock = BasicMutexLock<Mutex>;
using RecursiveMutexLock = BasicMutexLock<RecursiveMutex>;

/// A condition variable over a `Mutex`, which the caller holds across each wait. A wait may end spuriously, so the
/// caller checks its condition in a loop: the analysis cannot see into a predicate.
class CondVar {
 public:
  void Wait(Mutex& mutex) REQUIRES(mutex) {
    std::unique_lock native(mutex.m_native, std::adopt_lock);
    m_native.wait(native);
    native.release();
  }

  /// Returns false once `deadline` has passed.
  template <class Clock, class Duration>
  bool WaitUntil(Mutex& mutex, const std::chrono::time_point<Clock, Duration>& deadline) REQUIRES(mutex) {
    std::unique_lock native(mutex.m_native, std::adopt_lock);
    const bool inTime = m_native.wait_until(native, deadline) == std::cv_status::no_timeout;
    native.release();
    return inTime;
  }

  template <class Rep, class Period>
  bool WaitFor(Mutex& mutex, const std::chrono::duration<Rep, Period>& duration) REQUIRES(mutex) {
    return WaitUntil(mutex, std::chrono::steady_clock::now() + duration);
  }

  void NotifyOne() { m_native.notify_one(); }
  void NotifyAll() { m_native.notify_all(); }

 private:
  std::condition_variable m_native;
};

}  // namespace quar
