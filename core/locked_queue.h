#pragma once

#include <deque>
#include <optional>
#include <utility>

#include "platform/base/mutex.h"

namespace quar {

/// A first-in first-out queue between threads.
template <class T>
class LockedQueue {
 public:
  void Push(T item) EXCLUDES(m_lock) {
    const MutexLock lock(m_lock);
    m_items.push_back(std::move(item));
  }

  std::optional<T> TryPop() EXCLUDES(m_lock) {
    const MutexLock lock(m_lock);
    if (m_items.empty()) return std::nullopt;
    std::optional<T> first = std::move(m_items.front());
    m_items.pop_front();
    return first;
  }

  /// Hands the items that are queued now to `deliver`, outside the lock. When it throws, the rest stay queued.
  void Deliver(auto deliver) EXCLUDES(m_lock) {
    for (std::size_t left = Size(); left > 0; --left) {
      if (auto item = TryPop()) deliver(*item);
    }
  }

  std::deque<T> Snapshot() const EXCLUDES(m_lock) {
    const MutexLock lock(m_lock);
    return m_items;
  }

  void Replace(std::deque<T> items) EXCLUDES(m_lock) {
    const MutexLock lock(m_lock);
    m_items.swap(items);
  }

  std::size_t Size() const EXCLUDES(m_lock) {
    const MutexLock lock(m_lock);
    return m_items.size();
  }

 private:
  mutable Mutex m_lock;
  std::deque<T> m_items GUARDED_BY(m_lock);
};

}  // namespace quar
