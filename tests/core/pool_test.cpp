#include "core/pool.h"

#include "tests/support/support.h"

namespace quar::test {
namespace {

TEST(Pools, AreLastInFirstOutAndRefuseTheTopObjectTwice) {
  std::string actions;
  Pool<int> pool([&](int&) { actions += 'g'; }, [&](int&) { actions += 'r'; });
  const auto a = pool.Get();
  const auto b = pool.Get();
  pool.Clear();
  pool.Recycle(a);
  pool.Recycle(b);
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
                       disposed.push_back(value);
                       if (disposed.size() == 1) throw IoError("busy");
                     });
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
  EXPECT_EQ(AllocationsOf(use).count, 0U);
}

}  // namespace
}  // namespace quar::test
