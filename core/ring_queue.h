#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace quar {

/// A first-in first-out queue that allocates only when it holds more than it ever has. `std::deque` goes on allocating
/// blocks as items pass through it, which a warm pool must not do.
template <class T>
class RingQueue {
 public:
  RingQueue() = default;
  explicit RingQueue(std::size_t capacity) : m_slots(capacity) {}

  std::size_t Size() const { return m_size; }
  bool Empty() const { return m_size == 0; }

  void Push(T item) {
    if (m_size == m_slots.size()) {
      std::ranges::rotate(m_slots, m_slots.begin() + static_cast<std::ptrdiff_t>(std::exchange(m_head, 0)));
      m_slots.resize(m_size * 2 + 1);
    }
    m_slots[(m_head + m_size++) % m_slots.size()] = std::move(item);
  }

  /// The queue must not be empty.
  T Pop() {
    --m_size;
    return std::move(m_slots[std::exchange(m_head, (m_head + 1) % m_slots.size())]);
  }

 private:
  std::vector<T> m_slots;
  std::size_t m_head = 0;
  std::size_t m_size = 0;
};

}  // namespace quar
