/*
 * Tests the path search by itself and the manager that runs it on a worker thread. The searches
 * are compared with a plain model and with Dijkstra's costs on random maps. The manager is driven
 * as a game would: a map is made current through PathUtility, Init prepares its node table,
 * StartPathFind files a request, and OnUpdate is called until the callback has run. A hook can
 * hold the worker just before a search, which turns races into fixed orders of events, and weak
 * pointers to nodes show when a table is gone.
 */
#include <atomic>
#include <cmath>
#include <future>
#include <map>
#include <queue>
#include <random>

#include <dlfcn.h>
#include <pthread.h>

#include "map/binary_heap.h"
#include "map/path_finding_manager.h"
#include "map/path_utility.h"
#include "platform/base/console.h"
#include "platform/text/unicode.h"
#include "tests/map/maps.h"
#include "tests/support/support.h"

namespace quar {

/// Reaches into the finder's worker, just before its searches.
class PathFindingProbe {
 public:
  // The hook is replaced under the finder's lock, since the worker may already be running.
  static void BeforeSearch(PathFindingManager& finder, std::function<void()> hook) {
    const MutexLock lock(finder.m_Lock);
    finder.m_searchBegins = std::move(hook);
  }
};

namespace test {
namespace {

/// Makes the next threads fail to start, as on a phone short of memory.
std::atomic<bool> sRefuseThreads = false;

using Cell = std::pair<int, int>;

GridRef At(int x, int y) { return std::make_shared<GridPos>(x, y); }

// Takes the path goal first, as the search returns it, and writes it start first.
std::string Text(std::vector<GridRef> goalFirst) {
  PathQueue queue;
  queue.SetPath(std::move(goalFirst));
  return ToUtf8(queue.ToString());
}

// Visits up to eight passable neighbours, at 10 for a straight step and 14 for a diagonal one.
// Walls beside a diagonal do not block it. The order, column by column, matters to ModelPath,
// where it decides the order of pushes and so the choice among equal costs.
void ForEachNeighbour(const GameMapInfo& map, Cell cell, const std::function<void(Cell, int)>& visit) {
  for (const int dx : {-1, 0, 1}) {
    for (const int dy : {-1, 0, 1}) {
      const Cell next = {cell.first + dx, cell.second + dy};
      if (next != cell && map.Walkable(next.first, next.second, Nav)) visit(next, dx * dy == 0 ? 10 : 14);
    }
  }
}

/// Dijkstra's costs, without the bend penalty, of every cell that can be reached.
std::map<Cell, int> CostsFrom(const GameMapInfo& map, Cell start) {
  std::map<Cell, int> costs;
  // The queue puts the largest entry on top, so costs are stored negated to get the cheapest
  // first.
  std::priority_queue<std::pair<int, Cell>> open;
  for (open.emplace(0, start); !open.empty();) {
    const auto [negated, cell] = open.top();
    open.pop();
    // A cell may be queued several times. The first time it comes out is the cheapest, and later
    // entries are skipped.
    if (!costs.emplace(cell, -negated).second) continue;
    ForEachNeighbour(map, cell, [&, base = negated](Cell next, int step) { open.emplace(base - step, next); });
  }
  return costs;
}

/// The rules of the search at their plainest, on the general heap. Goal first. The start keeps the cost and the parent
/// that it comes with.
std::vector<Cell> ModelPath(const GameMapInfo& map, Cell start, Cell goal, float startCost = 0,
                            std::optional<Cell> startParent = std::nullopt) {
  struct Node {
    float g = 0, h = 0;
    std::optional<Cell> parent;
    bool closed = false;
  };
  std::map<Cell, Node> nodes = {{start, {startCost, 0, startParent}}};
  // A cell goes before another when its sum of cost so far and estimate is lower. The sums are
  // looked up at each comparison, not stored in the heap.
  BinaryHeap<Cell> open([&](Cell a, Cell b) { return nodes[a].g + nodes[a].h < nodes[b].g + nodes[b].h ? 1 : 0; });
  for (open.Push(start); !open.IsEmpty() && !nodes[open.Peek()].closed;) {
    const Cell cell = open.Pop();
    // The reference stays valid while the visits below add nodes, as a std::map does not move its
    // elements.
    Node& cur = nodes[cell];
    cur.closed = true;
    if (cell == goal) break;
    ForEachNeighbour(map, cell, [&](Cell next, int step) {
      // Compares the next cell with the parent of the current one to find a bend. Going straight
      // on gives 2 x 0 or 2 x 2, which is free. From (0,0) over (1,0) to (2,1) gives 2 x 1, a
      // bend, which costs 2, or 1 if the next cell shares a row or column with the goal. A cell
      // without a parent has no bend to pay for.
      const int bendX = std::abs(cur.parent.value_or(next).first - next.first);
      const int bendY = std::abs(cur.parent.value_or(next).second - next.second);
      const int dx = std::abs(goal.first - next.first);
      const int dy = std::abs(goal.second - next.second);
      const float penalty = bendX * bendY == 0 || bendX * bendY == 4 ? 0 : dx * dy == 0 ? 1 : 2;
      const float g = cur.g + static_cast<float>(step) + penalty;
      // A diagonal neighbour of the goal is estimated at 14, the true cost of that step, where the
      // formula would give 14.14.
      const float h = dx * dy == 1 ? 14 : 10 * std::sqrt(static_cast<float>(dx * dx + dy * dy));
      const auto [entry, isNew] = nodes.try_emplace(next);
      // A cell enters the heap once. When an open cell gets cheaper, its node changes in place and
      // nothing moves it in the heap. The search has to do the same to give the same cells.
      if (isNew || (!entry->second.closed && g < entry->second.g)) entry->second = {g, h, cell};
      if (isNew) open.Push(next);
    });
  }
  std::vector<Cell> path;
  // Follows the parents back from the goal and stops at the start, which may have a parent of its
  // own from an earlier search. A goal that was never closed leaves the path empty.
  for (std::optional cell = goal; nodes[goal].closed && cell;
       cell = *cell == start ? std::nullopt : nodes[*cell].parent) {
    path.push_back(*cell);
  }
  return path;
}

std::vector<Cell> CellsOf(const std::vector<GridRef>& path) {
  std::vector<Cell> cells;
  for (const GridRef& cell : path) cells.emplace_back(cell->x, cell->y);
  return cells;
}

struct Searches : EngineTest {
  /// From where `start` stands, on a table that is kept while the maps fit it.
  PathSearch::Found Search(const GameMapInfo* map, const GridRef& start, const GridPos& end, int range = 0) {
    // The table is kept between searches, so what one search leaves in the nodes must not mislead
    // the next.
    if (map != nullptr && !table.Fits(*map)) table = NodeTable(*map);
    return search.NewFindPath(map, table, {start, *start, end, range}, Nav);
  }
  std::string Find(const std::shared_ptr<GameMapInfo>& map, const GridRef& start, const GridPos& end, int range = 0) {
    return Text(Search(map.get(), start, end, range).path);
  }
  NodeTable table;
  PathSearch search;
};

TEST_F(Searches, GiveTheseVeryCells) {
  EXPECT_EQ(Find(OpenMap(5, 3), At(0, 0), {4, 2}), "(0,0)|(1,1)|(2,2)|(3,2)|(4,2)|");
  // The one gap in the wall is (2,2), so the path dips down to it and climbs again.
  EXPECT_EQ(Find(DrawnMap({"..#..", "..#..", ".....", "..#.."}), At(0, 0), {4, 0}), "(0,0)|(1,1)|(2,2)|(3,1)|(4,0)|");
  EXPECT_EQ(Find(DrawnMap({"##", "#."}), At(0, 0), {1, 1}), "(0,0)|(1,1)|") << "from a wall and past corners";
  // Cells (2,0) and (0,1) have the neighbouring indices 2 and 3, yet do not touch.
  EXPECT_EQ(Find(DrawnMap({"##.", ".##"}), At(2, 0), {0, 1}), "") << "rows do not wrap";
  EXPECT_EQ(Find(OpenMap(2, 2), At(1, 1), {1, 1}), "(1,1)|");
  EXPECT_EQ(Find(OpenMap(2, 2), At(-1, 0), {1, 1}), "");
  const PathSearch::Found unmapped = Search(nullptr, At(0, 0), {1, 1});
  EXPECT_TRUE(unmapped.path.empty());
  EXPECT_EQ(unmapped.error, "not found CurMapGridInfo:");
  EXPECT_THAT(Log(), IsEmpty()) << "the caller logs the error";

  // The search goes from where the request says that the start stands, and ends with the start object itself.
  const GridRef moved = At(4, 2);
  const auto map = OpenMap(5, 3);
  table = NodeTable(*map);
  const auto path = search.NewFindPath(map.get(), table, {moved, {0, 0}, {2, 0}}, Nav).path;
  ASSERT_THAT(CellsOf(path), ElementsAre(Cell(2, 0), Cell(1, 0), Cell(4, 2)));
  EXPECT_EQ(path.back(), moved);
  EXPECT_EQ(path[1]->parent, moved);
}

TEST_F(Searches, ChooseAGoalAtARange) {
  const auto map = DrawnMap({".....", "....#", "....."});
  // The start is already 2 cells from the end, so the path is the start alone.
  EXPECT_EQ(Find(map, At(1, 0), {3, 2}, 2), "(1,0)|");
  // The goal chosen is (4,0), one cell from the end, although the path passes (2,0), which is in
  // range as well.
  EXPECT_EQ(Find(map, At(0, 0), {3, 1}, 1), "(0,0)|(1,0)|(2,0)|(3,0)|(4,0)|");
  // A negative range counts as 0.
  EXPECT_EQ(Find(map, At(2, 1), {3, 1}, -5), "(2,1)|(3,1)|");
  // The end is a wall, and range 0 allows no other goal.
  EXPECT_EQ(Find(map, At(0, 0), {4, 1}), "");
  // Adding the range to this column would overflow an int. The answer has to be an empty path.
  EXPECT_EQ(Find(map, At(0, 0), {std::numeric_limits<int>::max(), 0}, 9), "");
  EXPECT_EQ(Find(map, At(std::numeric_limits<int>::min(), 0), {std::numeric_limits<int>::max(), 0},
                 std::numeric_limits<int>::max()),
            "")
      << "further than any range";
}

TEST_F(Searches, AgreeWithTheModelsOnRandomMaps) {
  // With a fixed seed and a plain remainder, the maps are the same on each run and with each
  // standard library.
  std::mt19937 random(7);
  const auto below = [&](int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); };
  int found = 0;
  for (int round = 0; round < 300; ++round) {
    const auto map = OpenMap(5 + below(30), 5 + below(30));
    const int walls = below(65);
    // A cell with Move alone is a wall here, since the search asks for Nav.
    for (MapGridInfo& cell : map->grids) cell.flag = below(100) < walls ? Move : Nav;
    const Cell start = {below(map->Columns()), below(map->Rows())};
    const Cell goal = {below(map->Columns()), below(map->Rows())};
    // The goal is made passable, while the start may remain a wall, which a search may leave but
    // not enter.
    map->grids[static_cast<std::size_t>(map->GetIndex(goal.first, goal.second))].flag = Nav;

    const auto path = Search(map.get(), At(start.first, start.second), {goal.first, goal.second}).path;
    ASSERT_EQ(CellsOf(path), ModelPath(*map, start, goal)) << round;

    const auto costs = CostsFrom(*map, start);
    // The search must find a path exactly when Dijkstra reaches the goal.
    ASSERT_EQ(!path.empty(), costs.contains(goal));
    int cost = 0;
    // The path runs goal first, so path[i - 1] is the cell stepped onto. The start, at the back,
    // is thus not required to be passable.
    for (std::size_t i = 1; i < path.size(); ++i) {
      ASSERT_TRUE(path[i]->Distance(*path[i - 1]) == 1 && map->Walkable(path[i - 1]->x, path[i - 1]->y, Nav));
      cost += path[i]->x == path[i - 1]->x || path[i]->y == path[i - 1]->y ? 10 : 14;
    }
    if (path.empty()) continue;
    // The path need not be the cheapest, because bends are penalised and cells that get cheaper
    // are not moved in the heap. 15 percent above the optimum is accepted.
    ASSERT_LE(cost, costs.at(goal) * 1.15);
    ++found;

    // Walking on from a cell of that path, the search starts with the cost and the parent that it left there.
    const GridRef from = path[random() % path.size()];
    const Cell onward = {below(map->Columns()), below(map->Rows())};
    map->grids[static_cast<std::size_t>(map->GetIndex(onward.first, onward.second))].flag = Nav;
    const std::optional<Cell> parent =
        from->parent ? std::optional(Cell(from->parent->x, from->parent->y)) : std::nullopt;
    // Worked out before the search below, which writes new costs and links into the same table.
    const std::vector<Cell> expected = ModelPath(*map, {from->x, from->y}, onward, from->gCost, parent);
    ASSERT_EQ(CellsOf(Search(map.get(), from, {onward.first, onward.second}).path), expected) << round;
  }
  // Guards against a test that passes because hardly any round had a path to compare.
  EXPECT_GT(found, 150);
}

TEST_F(Searches, AllocateNothingPerCellAndLeaveHeldCellsValid) {
  const auto map = OpenMap(100, 100);
  // Walls off (98,98), (99,98) and (98,99), the three neighbours of the goal, so the search has to
  // go through the other cells before it gives up.
  for (const int index : {9898, 9899, 9998}) map->grids[static_cast<std::size_t>(index)].flag = UnReach;
  const GridRef corner = At(0, 0);
  // The first search lets the buffers grow, and the second must manage with them.
  Find(map, corner, {99, 99});
  EXPECT_EQ(AllocationsOf([&] { Search(map.get(), corner, {99, 99}); }).count, 0U);

  const auto first = Search(map.get(), At(0, 0), {2, 0}).path;
  // Starts from the table's own node (2,0), which keeps its link to (1,0), while this search links
  // (1,0) to (2,0). Following the links from (0,0) now goes round between those two and never
  // meets the corner object.
  const auto back = Search(map.get(), first[0], {0, 0}).path;
  std::vector<GridRef> path;
  EXPECT_THROW(PathSearch::CalculatePath(corner, back[0], path), InvalidOperationError) << "two searches' links circle";

  const GridRef held = Search(map.get(), At(50, 50), {52, 50}).path.at(0);
  // The wider map replaces the table, so the held node now belongs to one that is gone.
  EXPECT_THAT(Find(OpenMap(200, 200), At(0, 0), {199, 199}), StartsWith("(0,0)|(1,1)|"));
  EXPECT_EQ(held->ToString(), u"(52,50)");
  EXPECT_FALSE(held->parent) << "the table that went emptied its links";
  EXPECT_EQ(table.GetGrid(201)->ToString(), u"(1,1)");
}

struct Finder : EngineTest {
  Finder() {
    // The manager is created before the constructor's body runs, but the map must be current
    // before Init, which prepares the table for it.
    PathUtility::SetCurMapGridInfo(OpenMap(300, 300));
    finder.Init(0, true);
  }

  void Request(int goalX, const std::function<void()>& then = [] {}) { Request(At(goalX, 0), then); }
  void Request(const GridRef& end, const std::function<void()>& then = [] {}) {
    // The goal's column is copied at the request because a test may move the end afterwards.
    finder.StartPathFind(At(0, 0), end, {}, 0, [this, goalX = end->x, then] {
      answers.emplace_back(goalX, finder.ResultPathQueue()->Count());
      then();
    });
  }

  bool Answered(std::size_t count) {
    // Each poll is also a frame call, since answers are delivered by OnUpdate.
    return WaitUntil([&] { return finder.OnUpdate(), answers.size() >= count; });
  }

  /// Holds the worker in its search for `goalX`, which fails for want of a map, until the returned call.
  std::function<void()> HoldASearch(int goalX) {
    // The promises are shared because the hook and the returned call both need them, and because a
    // std::function must be copyable, which a promise is not.
    auto running = std::make_shared<std::promise<void>>();
    auto release = std::make_shared<std::promise<void>>();
    Console::SetSink([this](Console::Level, std::string_view line) { logged.Add(std::string(line)); });
    PathFindingProbe::BeforeSearch(finder, [running, release, once = true]() mutable {
      // The hook stays installed, so later searches pass through here without stopping.
      if (!std::exchange(once, false)) return;
      running->set_value();
      release->get_future().wait();
    });
    const auto map = PathUtility::CurMapGridInfo();
    // The map is missing just until the worker reaches the hook. By then the search has taken its
    // map, so putting it back does not help the held search, which still answers with an empty
    // path.
    PathUtility::SetCurMapGridInfo(nullptr);
    Request(goalX);
    running->get_future().wait();
    PathUtility::SetCurMapGridInfo(map);
    return [release] { release->set_value(); };
  }

  std::vector<std::pair<int, int>> answers;  ///< The goal's column and the length of the path.
  Collected<std::string> logged;             ///< What the worker logs once `HoldASearch` has begun.
  PathFindingManager finder{1ms};
};

TEST_F(Finder, AnswersOnceAlsoWithoutAPathAndFromInsideACallback) {
  EXPECT_FALSE(finder.ResultPathQueue());
  // Column 999 lies outside the map and gives an empty path. The request is made while the answer
  // before it is being delivered, and must be accepted there.
  Request(5, [&] { Request(999); });
  ASSERT_TRUE(Answered(2));
  // The cells have Nav and not Move, so the same goal can no longer be reached.
  finder.SetMapGridType(Move);
  Request(5);
  ASSERT_TRUE(Answered(3));
  // One more frame call must not deliver the last answer again.
  finder.OnUpdate();
  EXPECT_THAT(answers, ElementsAre(std::pair(5, 6), std::pair(999, 0), std::pair(5, 0)));
}

// Without a stop, the request for 2 is dropped and the held search answers. After a stop, the held
// search gives no answer and the new request is served.
TEST_F(Finder, IgnoresARequestDuringASearchButServesOneAfterAStop) {
  for (const bool stop : {false, true}) {
    const auto release = HoldASearch(1);
    if (stop) finder.StopPathFind();
    Request(2);
    release();
    ASSERT_TRUE(Answered(stop ? 2 : 1));
  }
  EXPECT_THAT(answers, ElementsAre(std::pair(1, 0), std::pair(2, 3)));
}

TEST_F(Finder, SearchesTowardTheEndAsItStoodAtTheLastFrameCall) {
  const auto release = HoldASearch(1);
  // Withdraws the held request, so that the next one is accepted while the worker is still busy.
  finder.StopPathFind();
  const GridRef end = At(4, 0);
  Request(end);
  end->Set(7, 0);
  // This call passes the end's new place on to the waiting request. The path then has the 8 cells
  // of columns 0 to 7, not the 5 that the end's first place would give.
  finder.OnUpdate();
  release();
  ASSERT_TRUE(Answered(1));
  EXPECT_EQ(finder.ResultPathQueue()->TryEndPop()->ToString(), u"(7,0)");
  EXPECT_EQ(finder.ResultPathQueue()->Count(), 8);
}

TEST_F(Finder, LogsWithoutHoldingUpACallerOfCalculatePath) {
  // A log handler on the worker that waits for another thread, which meanwhile follows a path's links.
  std::future<void> following;
  std::atomic_bool followed = false;
  std::atomic_bool logged = false;
  // Acts on the first matching line and lets later ones through. The flag is shared and atomic, as
  // copies of the handler may run on several threads.
  Console::SetSink([&, once = std::make_shared<std::atomic_bool>()](Console::Level, std::string_view line) {
    if (line.find("not found CurMapGridInfo:") == std::string_view::npos || once->exchange(true)) return;
    // The future is kept outside the handler, because its destructor would wait for the thread
    // without a time limit.
    following = std::async(std::launch::async, [&] {
      std::vector<GridRef> path;
      finder.CalculatePath(At(0, 0), At(1, 1), path);
    });
    // If the worker held a lock that CalculatePath needs while it logs, this would run into the
    // limit instead of finishing.
    followed = following.wait_for(10s) == std::future_status::ready;
    logged = true;
  });
  PathUtility::SetCurMapGridInfo(nullptr);
  Request(1);
  ASSERT_TRUE(WaitUntil([&] { return logged.load(); }));
  EXPECT_TRUE(followed);
  EXPECT_TRUE(Answered(1));
}

TEST_F(Finder, BuildsTablesAndHandsOutNodesWhileASearchRuns) {
  PathUtility::SetCurMapGridInfo(OpenMap(700, 700));
  finder.Init(0, false);
  std::promise<void> searching;
  std::promise<void> release;
  // Holds the worker without taking the map away, so this search goes on to find its path.
  PathFindingProbe::BeforeSearch(finder, [&, once = true]() mutable {
    if (!std::exchange(once, false)) return;
    searching.set_value();
    release.get_future().wait();
  });
  Request(At(699, 699));
  searching.get_future().wait();

  // The worker holds the search's lock and the 700 x 700 table meanwhile.
  PathUtility::SetCurMapGridInfo(OpenMap(400, 1));
  // These calls have to return although the worker is held. Waiting for the search would hang the
  // test, since the release comes later on this same thread.
  finder.Init(0, true);
  finder.Init(0, true);
  PathUtility::SetCurMapGridInfo(OpenMap(800, 600));
  finder.Init(0, false);
  // On the 800 wide map this index is column 798 of row 599, which shows that the table of the
  // last Init is the one handed out.
  const GridRef node = finder.GetGrid(599 * 800 + 798);
  ASSERT_TRUE(node);
  EXPECT_EQ(node->ToString(), u"(798,599)");
  finder.OnUpdate();
  EXPECT_THAT(answers, IsEmpty());

  release.set_value();
  ASSERT_TRUE(Answered(1));
  Request(798);
  ASSERT_TRUE(Answered(2));
  // The held search ends on the table it began with: 699 diagonal steps make 700 cells, more than
  // the later maps would allow.
  EXPECT_THAT(answers, ElementsAre(std::pair(699, 700), std::pair(798, 799)));
}

TEST_F(Finder, NeverRenumbersTheCellsOfAPathThatTheGameHolds) {
  Request(At(60, 60));
  ASSERT_TRUE(Answered(1));
  // Holding the cells keeps their table's memory alive. A table that used it again for another
  // width would give them new coordinates.
  const PathQueue::Cells held = finder.ResultPathQueue()->Corners();
  const auto walk = [&] {
    std::u16string cells;
    for (const GridRef& cell : held) cells += cell->ToString();
    return cells;
  };
  const std::u16string path = walk();
  ASSERT_EQ(path.substr(0, 15), u"(0,0)(1,1)(2,2)");

  for (int round = 0; round < 60; ++round) {
    // The widths go through 100, 150 and 200, so no table fits the next map.
    PathUtility::SetCurMapGridInfo(OpenMap(100 + round % 3 * 50, 100));
    finder.Init(0, true);
    Request(99);
    // Ends the rounds in different ways, so that requests are also cut off at different stages.
    switch (round % 4) {
      case 1: finder.StopPathFind(); break;
      case 2: finder.OnDestroy(); break;
      default: finder.OnUpdate();
    }
    ASSERT_EQ(walk(), path) << round;
  }
  // How many of the rounds were answered depends on timing, so the count starts from here. If the
  // last round's request is still running, this one is dropped, but that answer has the same goal
  // and serves as well.
  const std::size_t asked = answers.size();
  Request(99);
  ASSERT_TRUE(Answered(asked + 1));
  EXPECT_EQ(walk(), path);
  EXPECT_EQ(answers.back(), std::pair(99, 100));
}

TEST_F(Finder, KeepsACopiedLinkValidAfterTheTableIsReplaced) {
  Request(5);
  ASSERT_TRUE(Answered(1));
  // Copies the link of the goal (5,0), so the test holds node (4,0) itself and not the path.
  GridRef parent = finder.ResultPathQueue()->TryEndPop()->parent;
  const std::weak_ptr<GridPos> watch = parent;
  EXPECT_EQ(parent->parent->ToString(), u"(3,0)");

  // A map of another width needs a new table, and the next answer lets go of the old one's nodes.
  PathUtility::SetCurMapGridInfo(OpenMap(400, 300));
  finder.Init(0, false);
  Request(350);
  // The second answer replaces the result queue, which had held the old path.
  ASSERT_TRUE(Answered(2));
  EXPECT_EQ(parent->ToString(), u"(4,0)");
  EXPECT_FALSE(parent->parent) << "the old table emptied its links when it went";

  parent = nullptr;
  EXPECT_TRUE(watch.expired()) << "and its memory went with the last node held";
}

TEST_F(Finder, EveryAnswerIsItsOwnRequestsWhateverRacesWithTheWorker) {
  std::mt19937 random(3);
  for (int round = 0; round < 300; ++round) {
    Request(static_cast<int>(random() % 300));
    // The pauses of up to 1.5 ms spread the next call over the worker's 1 ms turns, so it meets
    // the worker at different points.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 1500));
    switch (random() % 8) {
      case 0: finder.StopPathFind(); break;
      case 1: finder.OnDestroy(); break;
      case 2: finder.Init(90000, round % 2 == 0); break;
      // A request has just been made, so one more answer is sure to come, whether it is for this
      // one or for one still running.
      case 3: ASSERT_TRUE(Answered(answers.size() + 1)); break;
      default: finder.OnUpdate();
    }
  }
  // All cells are passable and the goals lie in row 0, so a path has one cell more than the goal's
  // column. An answer that carried another request's path would have the wrong length.
  for (const auto& [goalX, length] : answers) EXPECT_EQ(length, goalX + 1);
}

TEST_F(Finder, WalksOnFromTheHeldCellWithItsParentWhenTheMapChangesWidth) {
  // The first step after the held cell pays for a bend from the step that led there, although the cell belongs to the
  // table that the new map's table replaces in the very turn of the search.
  for (const bool withThread : {false, true}) {
    PathUtility::SetCurMapGridInfo(OpenMap(300, 300));
    finder.Init(0, false);
    GridRef held;
    finder.StartPathFind(At(0, 0), At(5, 5), {}, 0, [&] { held = finder.ResultPathQueue()->TryEndPop(); });
    ASSERT_TRUE(WaitUntil([&] { return finder.OnUpdate(), held != nullptr; }));
    ASSERT_EQ(held->parent->ToString(), u"(4,4)");

    const auto map = OpenMap(301, 300);
    const Cell goal = {9, 14};
    // Taken before the request, while the held cell still has the cost and parent from its first
    // search.
    const std::vector<Cell> expected = ModelPath(*map, {5, 5}, goal, held->gCost, Cell(4, 4));
    // Checks the test itself: if both models agreed, losing the parent would go unnoticed.
    ASSERT_NE(expected, ModelPath(*map, {5, 5}, goal, held->gCost)) << "the parent must matter";
    PathUtility::SetCurMapGridInfo(map);
    finder.Init(0, withThread);
    PathQueue::Cells path;
    finder.StartPathFind(held, At(goal.first, goal.second), {}, 0, [&] { path = finder.ResultPathQueue()->Corners(); });
    ASSERT_TRUE(WaitUntil([&] { return finder.OnUpdate(), !path.empty(); }));
    // The queue lists cells start first and the model goal first.
    std::ranges::reverse(path);
    EXPECT_EQ(CellsOf(path), expected) << withThread;
  }
}

TEST_F(Finder, KeepsAtMostThreeTablesWhileTheGameWalksOnFromEachPath) {
  // Each map has another width than the one before, so each gets a table of its own, and each path begins at the goal
  // of the one before, which is a node of the table before.
  std::vector<std::weak_ptr<GridPos>> tables;
  // Node 0 stands for its whole table, as a table's nodes are freed together.
  const auto alive = [&] { return std::ranges::count_if(tables, [](const auto& node) { return !node.expired(); }); };
  GridRef from = At(0, 0);
  PathQueue::Cells held;
  for (int round = 0; round < 30; ++round) {
    PathUtility::SetCurMapGridInfo(OpenMap(40 + round % 2, 40));
    finder.Init(0, round % 3 == 0);
    // Emptied before the request, so that the wait below ends with this round's answer and not the
    // last one's.
    held.clear();
    finder.StartPathFind(from, At(round % 2 == 0 ? 39 : 0, round % 40), {}, 0,
                         [&] { held = finder.ResultPathQueue()->Corners(); });
    ASSERT_TRUE(WaitUntil([&] { return finder.OnUpdate(), !held.empty(); }));
    from = held.back();
    tables.push_back(finder.GetGrid(0));
    // A path's links end at its start object, here a node of the table before, whose own parent
    // may lead further back. If those links were kept, each table would hold the one before it and
    // the number would grow with the rounds.
    ASSERT_LE(alive(), 3) << round;
  }

  // Once the game lets go, the next turn frees them all.
  held.clear();
  from = nullptr;
  PathUtility::SetCurMapGridInfo(OpenMap(50, 40));
  finder.Init(0, false);
  Request(5);
  ASSERT_TRUE(Answered(1));
  EXPECT_EQ(alive(), 0);
}

TEST_F(Finder, BuildsOnlyTheTableOfTheNewestInit) {
  // Its table would be too large, so building it would log an error.
  const auto tooLarge = std::make_shared<GameMapInfo>();
  tooLarge->usWidth = tooLarge->usHeight = 100000;
  const auto map = PathUtility::CurMapGridInfo();
  for (const bool thenWithAThread : {true, false}) {
    // With the worker held, the Init for the huge map can be noted but not carried out before the
    // next Init replaces it.
    const auto release = HoldASearch(1);
    PathUtility::SetCurMapGridInfo(tooLarge);
    finder.Init(0, true);
    PathUtility::SetCurMapGridInfo(OpenMap(200 + thenWithAThread, 10));
    EXPECT_NO_THROW(finder.Init(0, thenWithAThread));
    // Drops the held search for column 1, so the two answers at the end are both for column 7.
    finder.StopPathFind();
    Request(7);
    release();
    ASSERT_TRUE(Answered(answers.size() + 1));
    // The widths are 201 and 200, so index 400 is (199,1) on one map and (0,2) on the other.
    EXPECT_EQ(finder.GetGrid(400)->ToString(), thenWithAThread ? u"(199,1)" : u"(0,2)");
  }
  EXPECT_THAT(logged.All(), Not(Contains(HasSubstr("too many cells"))));
  EXPECT_THAT(answers, ElementsAre(std::pair(7, 8), std::pair(7, 8)));
}

TEST_F(Finder, SpendsOnATableWhatItsOwnMapNeedsAndNoMore) {
  PathUtility::SetCurMapGridInfo(OpenMap(1000, 1000));
  finder.Init(0, false);
  PathUtility::SetCurMapGridInfo(OpenMap(64, 64));
  // Allows 64 bytes for each of the 64 x 64 cells, far less than anything sized for the 1000 x
  // 1000 map before it.
  EXPECT_LT(AllocationsOf([&] { finder.Init(0, false); }).bytes, 64 * 64 * 64);

  const auto release = HoldASearch(1);
  PathUtility::SetCurMapGridInfo(OpenMap(1000, 1000));
  finder.Init(0, true);
  // The held worker cannot have built the new table, so index 65 is still (1,1) of the 64 wide
  // one. On the new map it would be (65,0).
  EXPECT_EQ(AllocationsOf([&] { EXPECT_EQ(finder.GetGrid(65)->ToString(), u"(1,1)"); }).bytes, 0U)
      << "the worker builds it";
  // The worker must be let go before the finder is destroyed, or it would wait in the hook for
  // good.
  release();
}

TEST_F(Finder, LetsTheGameMoveItsStartAndEndWhileARequestWaits) {
  const GridRef start = At(0, 0);
  const GridRef end = At(10, 0);
  bool answered = false;
  finder.StartPathFind(start, end, {}, 0, [&] { answered = true; });
  std::vector<int> shown = {10};  // The end's column at the request and at each frame call since.
  ASSERT_TRUE(WaitUntil([&] {
    const int frame = static_cast<int>(shown.size());
    // Moves the start between (0,0) and (0,1), and the end between columns 10 and 29, from frame
    // to frame.
    start->Set(0, frame % 2);
    end->Set(10 + frame % 20, 0);
    shown.push_back(end->x);
    finder.OnUpdate();
    return answered;
  }));
  const PathQueue& path = *finder.ResultPathQueue();
  // Which frame's positions the search used depends on timing, so any column shown so far is
  // right.
  EXPECT_THAT(shown, Contains(path.TryEndPop()->x));
  // The end is at least 10 columns away and the start at most one row off, so the columns alone
  // fix the length, whichever start was used.
  EXPECT_EQ(path.Count(), path.TryEndPop()->x + 1);
  EXPECT_EQ(path.TryPop(), start);
}

TEST_F(Finder, FreesATableThatTheGameHoldsWhenItLetsGoAlsoAfterTheFinderIsGone) {
  std::weak_ptr<GridPos> watched;
  PathQueue::Cells held;
  {
    PathFindingManager own(1ms);
    own.Init(0, false);
    own.StartPathFind(At(0, 0), At(5, 5), {}, 0, [&] { held = own.ResultPathQueue()->Corners(); });
    ASSERT_TRUE(WaitUntil([&] { return own.OnUpdate(), !held.empty(); }));
    watched = held.back();
  }
  // The finder is gone here, but the held cells keep their node readable.
  EXPECT_EQ(watched.lock()->ToString(), u"(5,5)");
  held.clear();
  // With the last cell goes the table, though there is no worker left to do the freeing.
  EXPECT_TRUE(watched.expired());
}

TEST_F(Finder, LeavesFreeingAReplacedTableToTheWorker) {
  // The path of the answer holds nodes of a large table, and the next answer, on the table of another map, replaces it
  // on the main thread.
  PathUtility::SetCurMapGridInfo(OpenMap(1024, 1024));
  finder.Init(0, false);
  Request(5);
  ASSERT_TRUE(Answered(1));
  // Watches the table without keeping it alive.
  std::weak_ptr<GridPos> large = finder.ResultPathQueue()->TryEndPop();
  PathUtility::SetCurMapGridInfo(OpenMap(64, 64));
  finder.Init(0, false);
  Request(6);
  std::size_t freed = 0;
  ASSERT_TRUE(WaitUntil([&] {
    // Counts what each frame call frees. The large table must be gone by the end, yet less than a
    // hundredth of its size may have been freed here.
    freed += AllocationsOf([&] { finder.OnUpdate(); }).freed;
    return answers.size() == 2;
  }));
  EXPECT_TRUE(large.expired());
  EXPECT_LT(freed, std::size_t{1024} * 1024 * sizeof(GridPos) / 100);
  EXPECT_THAT(answers, ElementsAre(std::pair(5, 6), std::pair(6, 7)));
}

TEST_F(Finder, FreesTheTablesThatInitsReplaceWhileTheWorkerSleeps) {
  // The worker builds the first table, and then sleeps through all the Inits of maps that change width each time.
  PathFindingManager sleepy(1h);
  sleepy.Init(0, true);
  ASSERT_TRUE(WaitUntil([&] { return sleepy.GetGrid(0) != nullptr; }));
  std::size_t freed = 0;
  for (int round = 0; round < 10; ++round) {
    PathUtility::SetCurMapGridInfo(OpenMap(100 + round % 2, 100));
    // Without the thread, Init builds the table at once and also frees what earlier calls
    // replaced.
    freed += AllocationsOf([&] { sleepy.Init(0, false); }).freed;
  }
  // One table less than the ten Inits, because what an Init replaces goes at the next one.
  EXPECT_GE(freed, std::size_t{9} * 100 * 100 * sizeof(GridPos))
      << "each table that nobody holds goes at the next Init";
}

using PathFinder = EngineTest;

TEST_F(PathFinder, TriesAgainAtEachFrameWhenItsThreadCannotStart) {
  PathUtility::SetCurMapGridInfo(OpenMap(20, 20));
  // The thread is first needed either by a request or by an Init that leaves the table to it, and
  // both must survive the refusal.
  for (const bool request : {true, false}) {
    PathFindingManager finder(1ms);
    std::atomic_int answered = 0;
    if (request) finder.Init(0, false);
    // Counted beforehand, because the second round would otherwise include the message of the
    // first.
    const int refusals = CountLogged("tries again to start its thread");
    sRefuseThreads = true;
    if (request) {
      EXPECT_NO_THROW(finder.StartPathFind(At(0, 0), At(5, 0), {}, 0, [&] { ++answered; }));
    } else {
      EXPECT_NO_THROW(finder.Init(0, true));
    }
    // Each of these frames may try again and be refused, and must stay silent about it.
    for (int frame = 0; frame < 3; ++frame) finder.OnUpdate();
    sRefuseThreads = false;
    EXPECT_EQ(CountLogged("tries again to start its thread"), refusals + 1) << "once, and not at every frame";
    if (request) {
      EXPECT_TRUE(WaitUntil([&] { return finder.OnUpdate(), answered == 1; }));
      EXPECT_EQ(finder.ResultPathQueue()->Count(), 6);
    } else {
      // Building the table was left to the thread, so there are no nodes until it starts.
      EXPECT_FALSE(finder.GetGrid(0));
      EXPECT_TRUE(WaitUntil([&] { return finder.OnUpdate(), finder.GetGrid(0) != nullptr; }));
    }
  }
}

TEST_F(Finder, AnswersAlsoWhenALogHandlerThrows) {
  // Throws at the first matching line and not afterwards. The exception comes up in the worker,
  // which still has to deliver this answer and serve the next request.
  Console::SetSink([once = std::make_shared<std::atomic_bool>()](Console::Level, std::string_view line) {
    if (line.find("not found CurMapGridInfo:") != std::string_view::npos && !once->exchange(true))
      throw std::runtime_error("the handler gives up");
  });
  const auto map = PathUtility::CurMapGridInfo();
  PathUtility::SetCurMapGridInfo(nullptr);
  Request(1);
  ASSERT_TRUE(Answered(1));
  PathUtility::SetCurMapGridInfo(map);
  Request(2);
  ASSERT_TRUE(Answered(2));
  EXPECT_THAT(answers, ElementsAre(std::pair(1, 0), std::pair(2, 3)));
}

TEST_F(Finder, StopsAtOnceInAPauseAndInASearch) {
  PathFindingManager slow(1h);
  slow.Init(0, false);
  // A request without a callback is allowed; its result shows in the queue.
  slow.StartPathFind(At(0, 0), At(1, 1), {}, 0, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return slow.OnUpdate(), slow.ResultPathQueue() != nullptr; }));
  const auto queue = slow.ResultPathQueue();
  // The worker is in its pause of an hour here. Destroying has to wake it instead of waiting, and
  // it empties the queue that the caller still holds.
  slow.OnDestroy();
  EXPECT_TRUE(queue->Count() == 0 && !slow.ResultPathQueue());

  std::stop_source stopped;
  // Stopped before the search begins, so the path is empty although (9,9) can be reached.
  stopped.request_stop();
  const auto map = PathUtility::CurMapGridInfo();
  NodeTable table(*map);
  EXPECT_THAT(PathSearch().NewFindPath(map.get(), table, {At(0, 0), {0, 0}, {9, 9}}, Nav, stopped.get_token()).path,
              IsEmpty());
}

}  // namespace
}  // namespace test
}  // namespace quar

// Takes the place of the system's function for the whole test program, which needs C linkage,
// global scope and the same signature. While the flag is set, each new thread is refused with
// EAGAIN, the code for a lack of resources, which std::thread reports as a std::system_error.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) noexcept {
  if (quar::test::sRefuseThreads) return EAGAIN;
  // Looks up the next definition after this one, the real function, and keeps it for later calls.
  // Calling pthread_create by name would come back here.
  static auto* const next = reinterpret_cast<decltype(pthread_create)*>(dlsym(RTLD_NEXT, "pthread_create"));
  return next(thread, attributes, start, argument);
}
