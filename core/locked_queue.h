#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace quar {

/// A first-in first-out queue between threads.
template <class T>
class LockedQueue {
 public:
  void Push(T item) {
    const std::scoped_lock lock(m_lock);
    m_items.push_back(std::move(item));
  }

  std::optional<T> TryPop() {
    const std::scoped_lock lock(m_lock);
    if (m_items.empty()) return std::nullopt;
    std::optional<T> first = std::move(m_items.front());
    m_items.pop_front();
    return first;
  }

  /// Hands the items that are queued now to `deliver`, outside the lock. When it throws, the rest stay queued.
  void Deliver(auto deliver) {
    for (std::size_t left = Size(); left > 0; --left) {
      if (auto item = TryPop()) deliver(*item);
    }
  }

  std::deque<T> Snapshot() const {
    const std::scoped_lock lock(m_lock);
    return m_items;
  }

  void Replace(std::deque<T> items) {
    const std::scoped_lock lock(m_lock);
    m_items.swap(items);
  }

  std::size_t Size() const {
    const std::scoped_lock lock(m_lock);
    return m_items.size();
  }

 private:
  mutable std::mutex m_lock;
  std::deque<T> m_items;
};

}  // namespace quar
