// Lock rules that clang must refuse to compile. The tests only check this file's syntax, once with BROKEN unset, which
// must pass, and once for each broken case, which must fail with a thread-safety error.
#include <utility>

#include "platform/base/mutex.h"

namespace {

class Account {
 public:
  void Deposit(int amount) EXCLUDES(m_lock) {
    const quar::MutexLock lock(m_lock);
    m_balance += amount;
    m_changed.NotifyAll();
  }

  int WaitAndTakeAll() EXCLUDES(m_lock) {
    const quar::MutexLock lock(m_lock);
    while (m_balance == 0) m_changed.Wait(m_lock);
    return TakeAll();
  }

  void Log() EXCLUDES(m_logLock) {
    const quar::RecursiveMutexLock lock(m_logLock);
    ++m_lines;
  }

  void Broken() {
#if BROKEN == 1  // A guarded member without its lock.
    m_balance = 0;
#elif BROKEN == 2  // A function that expects the lock, without it.
    TakeAll();
#elif BROKEN == 3  // A guarded member after the lock was let go.
    quar::MutexLock lock(m_lock);
    lock.Unlock();
    m_balance = 0;
#elif BROKEN == 4  // A wait without the lock.
    m_changed.Wait(m_lock);
#elif BROKEN == 5  // A member of a recursive lock without it.
    ++m_lines;
#endif
  }

 private:
  int TakeAll() REQUIRES(m_lock) { return std::exchange(m_balance, 0); }

  quar::Mutex m_lock;
  quar::CondVar m_changed;
  int m_balance GUARDED_BY(m_lock) = 0;
  quar::RecursiveMutex m_logLock;
  int m_lines GUARDED_BY(m_logLock) = 0;
};

}  // namespace

void UseAccount() {
  Account account;
  account.Deposit(1);
  account.Log();
  account.Broken();
  static_cast<void>(account.WaitAndTakeAll());
}
