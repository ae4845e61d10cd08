#pragma once

#include <utility>

namespace quar {

/// The moves of a binary heap whose positions count from 1 and whose greatest key is at the root, apart from where the
/// keys are kept: `at(position)` gives a slot, and `above(a, b)` whether `a` ranks strictly higher.
///
/// Which of several equally good paths the finder returns follows from how these break ties, and servers rely on it.
struct BinaryHeapHelper {
  static constexpr int GetParentIndex(int index) { return index >> 1; }

  static constexpr void GetChildrenIndex(int nodeIndex, int& leftChildIndex, int& rightChildIndex) {
    leftChildIndex = nodeIndex * 2;
    rightChildIndex = leftChildIndex + 1;
  }

  template <class T>
  static void Swap(T& a, T& b) {
    std::swap(a, b);
  }

  /// Stores `key` at the free `position` or above it. It never rises past an equal key.
  static void SiftUp(auto&& at, int position, auto key, auto&& above) {
    for (int parent = 0; position > 1 && above(key, at(parent = GetParentIndex(position))); position = parent) {
      at(position) = std::move(at(parent));
    }
    at(position) = std::move(key);
  }

  /// Lets the key at `position` sink among `count` keys. A parent stays above an equal child, and the left child goes
  /// before an equal right one.
  static void MaxHeapify(auto&& at, int position, int count, auto&& above) {
    while (position <= GetParentIndex(count)) {
      int left = 0;
      int right = 0;
      GetChildrenIndex(position, left, right);
      int largest = above(at(left), at(position)) ? left : position;
      if (right <= count && above(at(right), at(largest))) largest = right;
      if (largest == position) return;
      Swap(at(position), at(largest));
      position = largest;
    }
  }
};

}  // namespace quar
