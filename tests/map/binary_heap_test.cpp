#include "map/binary_heap.h"

#include <random>
#include <set>

#include "tests/support/support.h"

namespace quar::test {
namespace {

template <class T>
std::vector<T> ByPosition(const BinaryHeap<T>& heap) {
  std::vector<T> keys;
  for (const T& key : heap) keys.push_back(key);
  return keys;
}

TEST(BinaryHeaps, AgreeWithASortedSetAcrossSegments) {
  std::mt19937 random(1);
  for (const std::size_t initial : {0U, 3U, 40U}) {
    std::vector<std::size_t> keys(initial);
    for (std::size_t& key : keys) key = random() % 100;
    std::multiset model(keys.begin(), keys.end());
    BinaryHeap heap = initial == 0 ? BinaryHeap<std::size_t>() : BinaryHeap<std::size_t>(keys);
    for (int step = 0; step < 6000; ++step) {
      const bool growing = step / 1000 % 2 == 0;
      if (model.empty() || random() % 10 < (growing ? 6U : 3U)) {
        heap.Push(*model.insert(random() % 100));
      } else {
        ASSERT_EQ(heap.Pop(), model.extract(std::prev(model.end())).value());
      }
      ASSERT_EQ(ByPosition(heap).size(), model.size());
    }
  }
}

TEST(BinaryHeaps, BreakTiesByPosition) {
  BinaryHeap<std::string> heap([](const std::string& a, const std::string& b) { return a[0] - b[0]; });
  for (const char* key : {"1a", "2b", "2c", "2d", "1e"}) heap.Push(key);
  EXPECT_THAT(ByPosition(heap), ElementsAre("2b", "2d", "2c", "1a", "1e"));
  EXPECT_EQ(heap.Pop(), "2b");
  EXPECT_THAT(ByPosition(heap), ElementsAre("2d", "1e", "2c", "1a"));
}

TEST(BinaryHeaps, NeverMoveTheirKeysToGrow) {
  BinaryHeap<int> heap;
  heap.Push(1);
  const int* const root = &heap.Peek();
  for (int i = 0; i < 1000; ++i) heap.Push(i);
  EXPECT_EQ(&heap.Peek(), root);
}

TEST(BinaryHeaps, CopyUniteAndNoticeChanges) {
  BinaryHeap<int> heap(std::vector{1, 3, 2});
  std::array<int, 4> array{};
  heap.CopyTo(array, 1);
  EXPECT_THAT(array, ElementsAre(0, 3, 1, 2));
  EXPECT_THROW(heap.CopyTo(array, 2), ArgumentError);
  EXPECT_THROW(heap.CopyTo(array, 4), OutOfRangeError);
  EXPECT_THAT(ByPosition(heap.UnionWith(heap, [](int a, int b) { return b - a; })), ElementsAre(1, 1, 2, 3, 3, 2));

  auto keys = heap.GetEnumerator();
  heap.Clear();
  EXPECT_THAT([&] { keys.MoveNext(); }, testing::ThrowsMessage<Error>("The heap has been changed."));
  EXPECT_THAT([&] { heap.Pop(); },
              testing::ThrowsMessage<InvalidOperationError>("Can't execute dequeue while the queue is empty."));
  EXPECT_THAT([&] { heap.Peek(); },
              testing::ThrowsMessage<InvalidOperationError>("Can't execute Peek() while the queue is empty."));
  EXPECT_TRUE(heap.Available && heap.IsEmpty());
  EXPECT_THROW(heap.SyncRoot(), NotSupportedError);
  EXPECT_FALSE(heap.IsSynchronized());
  heap.Push(4);
  EXPECT_EQ(heap.Pop(), 4);

  BinaryHeap<int> failing([](int, int) -> int { throw FormatError("no order"); });
  failing.Push(1);
  EXPECT_THROW(failing.Push(2), FormatError);
  EXPECT_FALSE(failing.Available);
}

}  // namespace
}  // namespace quar::test
