#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <span>
#include <vector>

#include "map/binary_heap_helper.h"
#include "platform/base/errors.h"

namespace quar {

/// A priority queue with the greatest key first. It grows by adding segments, so it never moves the keys it holds to
/// make room. One thread at a time may use it.
template <class TKey>
class BinaryHeap {
 public:
  /// Positive when the first key is the greater. An empty one stands for the keys' own `<`.
  using KeyComparer = std::function<int(const TKey&, const TKey&)>;

  /// Visits the keys by position, which is not sorted. It must not outlive the heap, and once that has changed,
  /// `MoveNext` and `Reset` are an `InvalidOperationError`.
  class Enumerator {
   public:
    explicit Enumerator(const BinaryHeap& heap) : m_heap(&heap), m_version(heap.m_version) {}

    bool MoveNext() {
      CheckUnchanged();
      m_position = std::min(m_position, m_heap->Count()) + 1;
      return m_position <= m_heap->Count();
    }

    void Reset() {
      CheckUnchanged();
      m_position = 0;
    }

    const TKey& Current() const {
      if (m_position < 1 || m_position > m_heap->Count()) throw InvalidOperationError("the enumerator is at no key");
      return m_heap->Slots()(m_position);
    }

    void Dispose() {}

    // So that it also serves a range-based `for`.
    const TKey& operator*() const { return Current(); }
    void operator++() { MoveNext(); }
    bool operator==(std::default_sentinel_t /*end*/) const { return m_position > m_heap->Count(); }

   private:
    void CheckUnchanged() const {
      if (m_version != m_heap->m_version) throw InvalidOperationError("The heap has been changed.");
    }

    const BinaryHeap* m_heap;
    std::uint64_t m_version;
    int m_position = 0;
  };

  explicit BinaryHeap(KeyComparer comparer = nullptr) : m_comparer(OrDefault(std::move(comparer))) { Clear(); }
  explicit BinaryHeap(std::vector<TKey> data) : BinaryHeap(nullptr, std::move(data)) {}

  BinaryHeap(KeyComparer comparer, std::vector<TKey> data)
      : m_comparer(OrDefault(std::move(comparer))), m_count(static_cast<int>(data.size())) {
    data.emplace_back();
    m_segments.push_back({1, std::move(data)});
    for (int position = m_count / 2; position >= 1; --position) {
      BinaryHeapHelper::MaxHeapify(Slots(), position, m_count, Above());
    }
  }

  int Count() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }
  const KeyComparer& Comparer() const { return m_comparer; }

  void Push(TKey key) {
    Change([&] {
      if (const int next = m_segments.back().UpBound(); m_count + 2 == next) AddSegment(next);
      BinaryHeapHelper::SiftUp(Slots(), ++m_count, std::move(key), Above());
    });
  }

  TKey Pop() {
    if (IsEmpty()) throw InvalidOperationError("Can't execute dequeue while the queue is empty.");
    return Change([&] {
      if (m_segments.back().Offset > m_count) m_segments.pop_back();
      auto at = Slots();
      TKey last = std::move(at(m_count));
      if (--m_count == 0) return last;
      TKey root = std::exchange(at(1), std::move(last));
      BinaryHeapHelper::MaxHeapify(at, 1, m_count, Above());
      return root;
    });
  }

  const TKey& Peek() const {
    if (IsEmpty()) throw InvalidOperationError("Can't execute Peek() while the queue is empty.");
    return Slots()(1);
  }

  void Clear() {
    ++m_version;
    m_segments.clear();
    m_count = 0;
    AddSegment(1);
    Available = true;
  }

  Enumerator GetEnumerator() const { return Enumerator(*this); }
  Enumerator begin() const {
    Enumerator first(*this);
    first.MoveNext();
    return first;
  }
  std::default_sentinel_t end() const { return {}; }

  /// A new heap of the keys of both.
  BinaryHeap UnionWith(const BinaryHeap& otherHeap, KeyComparer comparer = nullptr) const {
    std::vector<TKey> keys;
    for (const BinaryHeap* heap : {this, &otherHeap}) {
      for (const TKey& key : *heap) keys.push_back(key);
    }
    return BinaryHeap(std::move(comparer), std::move(keys));
  }

  /// By position.
  void CopyTo(std::span<TKey> array, int index) const {
    if (index < 0 || index >= std::ssize(array)) throw OutOfRangeError("index");
    if (std::ssize(array) - index < m_count) throw ArgumentError("数组长度不足");
    auto next = array.begin() + index;
    for (const TKey& key : *this) *next++ = key;
  }

  bool IsSynchronized() const { return false; }
  [[noreturn]] void SyncRoot() const { throw NotSupportedError("a heap has no lock"); }

  /// False once an exception has left `Push` or `Pop` half done, until `Clear`. Nothing else looks at it.
  bool Available = true;

 private:
  /// Every segment but the last is full, and the last always has a free slot.
  struct Segment {
    int Offset;  ///< The first position that it holds.
    std::vector<TKey> Data;

    int UpBound() const { return Offset + static_cast<int>(Data.size()); }
  };

  static KeyComparer OrDefault(KeyComparer comparer) {
    if (comparer) return comparer;
    if constexpr (std::totally_ordered<TKey>) return [](const TKey& a, const TKey& b) { return (b < a) - (a < b); };
    throw MissingArgumentError("comparer");
  }

  void AddSegment(int offset) {
    m_segments.push_back({offset, std::vector<TKey>(static_cast<std::size_t>(std::max(offset, 16)))});
  }

  /// A parent or a child lies in the same segment or the next, so each look starts from the segment of the one before.
  static auto SlotsOf(auto& segments) {
    return [segment = segments.begin()](int position) mutable -> auto& {
      while (position < segment->Offset) --segment;
      while (position >= segment->UpBound()) ++segment;
      return segment->Data[static_cast<std::size_t>(position - segment->Offset)];
    };
  }
  auto Slots() { return SlotsOf(m_segments); }
  auto Slots() const { return SlotsOf(m_segments); }

  auto Above() const {
    return [this](const TKey& a, const TKey& b) { return m_comparer(a, b) > 0; };
  }

  auto Change(auto change) {
    ++m_version;
    try {
      return change();
    } catch (...) {
      Available = false;
      throw;
    }
  }

  KeyComparer m_comparer;
  std::vector<Segment> m_segments;
  int m_count = 0;
  std::uint64_t m_version = 0;
};

}  // namespace quar
