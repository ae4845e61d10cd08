/*
 * Checks the object pools, the ring queue and the locked queue, above all for order, for what
 * remains after a failure, and for running without allocations once warm.
 */
#include "core/pool.h"

#include <deque>
#include <random>
#include <thread>

#include "core/locked_queue.h"
#include "core/ring_queue.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

TEST(Pools, AreLastInFirstOutAndRefuseTheTopObjectTwice) {
  std::string actions;
  Pool<int> pool([&](int&) { actions += 'g'; }, [&](int&) { actions += 'r'; });
  const auto a = pool.Get();
  const auto b = pool.Get();
  // Clear sets the count to 0 but keeps no link to the objects handed out. Recycling both then
  // gives 2 inactive and 0 - 2 = -2 active.
  pool.Clear();
  pool.Recycle(a);
  pool.Recycle(b);
  // The refusal comes before the recycle action, so only two r appear in the trace.
  EXPECT_THROW(pool.Recycle(b), InvalidOperationError);
  EXPECT_EQ(std::tuple(pool.count(), pool.inactiveCount(), pool.activeCount()), std::tuple(0, 2, -2));
  EXPECT_EQ(pool.Get(), b);
  EXPECT_EQ(actions, "ggrrg");
}

TEST(Pools, DisposeFromTheTopAndKeepEverythingWhenThatFails) {
  int made = 0;
  std::vector<int> disposed;
  QuarPool<int> pool([&] { return std::make_shared<int>(++made); },
                     [&](int& value) {
                       // Recorded before the throw, so the failed attempt on 2 shows up as well.
                       // The retry starts again at 2 and then reaches 1.
                       disposed.push_back(value);
                       if (disposed.size() == 1) throw IoError("busy");
                     });
  // The list is complete before the first Recycle, which gives two distinct objects.
  for (const auto& value : {pool.Get(), pool.Get()}) pool.Recycle(value);
  EXPECT_THROW(pool.Clear(), IoError);
  EXPECT_EQ(pool.count(), 2);
  pool.Clear();
  EXPECT_THAT(disposed, ElementsAre(2, 2, 1));
  EXPECT_THROW(QuarPool<int>(nullptr, nullptr).Get(), InvalidOperationError);
}

TEST(Pools, ListsComeBackEmptyAndWarm) {
  const auto use = [] {
    auto list = ListPool<int>::Get();
    EXPECT_TRUE(list->empty());
    list->resize(100);
    ListPool<int>::Recycle(std::move(list));
  };
  use();
  // The first use grew the list to 100 elements; the second gets that capacity back.
  EXPECT_EQ(AllocationsOf(use).count, 0U);
}

TEST(Queues, ARingAgreesWithADequeAndAllocatesNothingOnceWarm) {
  // The fixed seed repeats the same sequence on every run.
  std::mt19937 random(7);
  RingQueue<std::string> ring;
  std::deque<std::string> model;
  // Phases that mostly push and mostly pop wrap the ring around at many sizes.
  for (int step = 0; step < 20000; ++step) {
    // The chance of a push alternates between 65 and 35 percent every 1000 steps.
    if (model.empty() || static_cast<int>(random() % 100) < (step / 1000 % 2 == 0 ? 65 : 35)) {
      const std::string item = std::to_string(step) + std::string(20, '.');
      ring.Push(item);
      model.push_back(item);
    } else {
      ASSERT_EQ(ring.Pop(), model.front()) << step;
      model.pop_front();
    }
    ASSERT_EQ(ring.Size(), model.size());
  }

  RingQueue<int> warm;
  // Room for 100 items is made here, so the rounds of 70 below need no growth while their start
  // moves around the ring.
  for (int i = 0; i < 100; ++i) warm.Push(i);
  while (!warm.Empty()) warm.Pop();
  EXPECT_EQ(AllocationsOf([&] {
              for (int turn = 0; turn < 50; ++turn) {
                for (int i = 0; i < 70; ++i) warm.Push(i);
                for (int i = 0; i < 70; ++i) ASSERT_EQ(warm.Pop(), i);
              }
            }).count,
            0U);
}

TEST(Queues, ADeliveryHandsOverWhatWasQueuedAndKeepsTheRestWhenItFails) {
  LockedQueue<int> queue;
  {
    std::vector<std::jthread> producers(4);
    for (auto& producer : producers) {
      producer = std::jthread([&] {
        for (int i = 0; i < 500; ++i) queue.Push(i);
      });
    }
    // A plain counter is enough, since the deliveries run on this thread alone.
    std::size_t taken = 0;
    while (taken < 2000) queue.Deliver([&](int) { ++taken; });
  }
  EXPECT_EQ(queue.TryPop(), std::nullopt);

  queue.Replace({1, 2, 3});
  std::vector<int> delivered;
  queue.Deliver([&](int item) {
    delivered.push_back(item);
    queue.Push(item * 10);
  });
  EXPECT_THAT(delivered, ElementsAre(1, 2, 3)) << "what is queued during a delivery waits for the next";
  // The queue holds 10, 20 and 30. The first is delivered, the second is lost with the exception,
  // and 30 stays.
  EXPECT_THROW(queue.Deliver([](int item) {
    if (item == 20) throw IoError("busy");
  }),
               IoError);
  EXPECT_THAT(queue.Snapshot(), ElementsAre(30));
}

}  // namespace
}  // namespace quar::test
