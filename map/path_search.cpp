#include "map/path_search.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <utility>

#include "core/quar_utility.h"
#include "map/binary_heap_helper.h"
#include "map/math_helper.h"

namespace quar {
namespace {

constexpr std::array<TowardDelta, 8> kNeighbours = {
    {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}}};

/// In 64 bits, so that cells at opposite ends of the coordinates do not overflow.
std::int64_t Gap(int a, int b) { return std::abs(std::int64_t{a} - b); }

/// Both the cost of a step and the estimate to the goal.
float GetDistanceNodes(const GridPos& a, const GridPos& b) {
  const std::int64_t dx = Gap(a.x, b.x);
  const std::int64_t dy = Gap(a.y, b.y);
  if (dx == 0 || dy == 0) return static_cast<float>(10 * (dx + dy));
  if (dx == 1 && dy == 1) return 14;
  // Unsigned, so that a goal at the far end of the coordinates gives a large estimate and no overflow.
  const auto square = [](std::int64_t d) { return static_cast<std::uint64_t>(d) * static_cast<std::uint64_t>(d); };
  return 10 * std::sqrt(static_cast<float>(square(dx) + square(dy)));
}

/// The penalty for a bend between `before`, the cell after it, and `next`.
float CalcNodeExtraCost(const GridPos* before, const GridPos& next, const GridPos& goal) {
  if (before == nullptr || next.x == before->x || next.y == before->y) return 0;
  if (Gap(before->x, next.x) == 2 && Gap(before->y, next.y) == 2) return 0;
  return next.x == goal.x || next.y == goal.y ? 1 : 2;
}

/// The sign of `b`'s cost minus `a`'s, so that the heap's greatest key is the cheapest cell. Two comparisons give it
/// exactly, and the heap's test for a positive answer becomes one.
int ComparerFunc(const GridPos& a, const GridPos& b) { return a.fCost < b.fCost ? 1 : b.fCost < a.fCost ? -1 : 0; }

/// The open cells, cheapest first by the costs that they have now. It moves keys exactly as a `BinaryHeap` does.
class OpenList {
 public:
  explicit OpenList(GridPos** slots) : m_at{slots} {}

  bool IsEmpty() const { return m_count == 0; }
  void Push(GridPos* cell) { BinaryHeapHelper::SiftUp(m_at, ++m_count, cell, kAbove); }

  GridPos& Pop() {
    GridPos* const cheapest = std::exchange(m_at(1), m_at(m_count--));
    BinaryHeapHelper::MaxHeapify(m_at, 1, m_count, kAbove);
    return *cheapest;
  }

 private:
  static constexpr auto kAbove = [](const GridPos* a, const GridPos* b) { return ComparerFunc(*a, *b) > 0; };

  struct Slots {
    GridPos*& operator()(int position) const { return slots[position]; }
    GridPos** slots;
  } m_at;
  int m_count = 0;
};

bool SameOwner(const GridRef& link, const PathSearch::Table& table) {
  return !link.owner_before(table) && !table.owner_before(link);
}

std::optional<GridPos> ChooseGoal(const GameMapInfo& map, const GridPos& end, std::int64_t range,
                                  std::uint8_t gridType) {
  for (const TowardDelta& toward : MathHelper::GetAllTowardDelta()) {
    const std::int64_t x = end.x + range * toward.x;
    const std::int64_t y = end.y + range * toward.y;
    GridPos goal(static_cast<int>(x), static_cast<int>(y));
    if (goal.x == x && goal.y == y && map.Walkable(goal.x, goal.y, gridType)) return goal;
  }
  return std::nullopt;
}

}  // namespace

PathSearch::~PathSearch() { Use(nullptr); }

PathSearch::Table PathSearch::TableFor(const Table& previous, const GameMapInfo* map) {
  if (map == nullptr) return previous;
  const int columns = std::max(map->Columns(), 0);
  const std::int64_t cells = std::int64_t{columns} * std::max(map->Rows(), 0);
  if (!std::in_range<int>(cells)) throw OverflowError("the map has too many cells");

  const auto cellAt = [&](std::int64_t index) {
    return GridPos(static_cast<int>(index % columns), static_cast<int>(index / columns));
  };
  const auto fits = [&] {
    if (std::ssize(*previous) < cells) return false;
    for (std::int64_t index = 0; index < cells; ++index) {
      if (!(*previous)[static_cast<std::size_t>(index)].Equal(cellAt(index))) return false;
    }
    return true;
  };
  if (previous && fits()) return previous;

  auto table = std::make_shared<std::vector<GridPos>>();
  const std::size_t before = previous ? previous->size() : 0;
  table->reserve(std::max(before, static_cast<std::size_t>(cells)));
  for (std::int64_t index = 0; index < cells; ++index) table->push_back(cellAt(index));
  for (std::size_t index = table->size(); index < before; ++index)
    table->emplace_back((*previous)[index].x, (*previous)[index].y);
  return table;
}

void PathSearch::Use(Table table) {
  if (table != mMapGridPosArray) {
    const Table old = std::exchange(mMapGridPosArray, std::move(table));
    const auto ownLink = [&](const GridPos& node) { return node.parent && SameOwner(node.parent, old); };
    if (const long links = old ? std::ranges::count_if(*old, ownLink) : 0; links > 0) m_retired.push_back({old, links});
  }
  Release();
}

void PathSearch::Release() {
  std::erase_if(m_retired, [](Retired& retired) {
    if (retired.table.use_count() != retired.links + 1) return false;
    // Nobody else holds a node, so nobody can take one again. The copy reads the count with acquire ordering, so that
    // whatever the last holder did with its nodes comes before what follows.
    const Table last = retired.table;
    for (GridPos& node : *last) node.parent = nullptr;
    return true;
  });
}

GridRef PathSearch::GetGrid(const Table& table, int index) {
  if (!table || index < 0 || index >= std::ssize(*table)) return nullptr;
  return {table, &(*table)[static_cast<std::size_t>(index)]};
}

PathSearch::Found PathSearch::NewFindPath(const GameMapInfo* map, const GridRef& start, const GridPos& end, int rang,
                                          std::uint8_t gridType, const std::stop_token& stop) {
  if (!start) throw MissingArgumentError("start");
  if (rang > 0 && QuarUtility::IsInRange(start->x, start->y, end.x, end.y, rang)) return {{start}, {}};
  if (map == nullptr) return {{}, "not found CurMapGridInfo:"};

  Found found;
  if (const auto goal = ChooseGoal(*map, end, std::max(rang, 0), gridType))
    CalculatePath(start, RealFindPath(*map, start, *goal, gridType, stop), found.path);
  return found;
}

GridRef PathSearch::RealFindPath(const GameMapInfo& map, const GridRef& start, const GridPos& goal,
                                 std::uint8_t gridType, const std::stop_token& stop) {
  if (!map.LocateZoneCell(start->x, start->y) || mMapGridPosArray->empty()) return nullptr;

  // Beyond these there is either no cell or no node.
  const std::size_t usable = std::min(map.grids.size(), mMapGridPosArray->size());
  openSetKey.assign(usable, Mark::Unseen);
  if (openSet.size() < usable + 2) openSet.resize(usable + 2);
  GridPos* const nodes = mMapGridPosArray->data();
  const MapGridInfo* const cells = map.grids.data();
  Mark* const marks = openSetKey.data();
  const std::int64_t columns = map.Columns();
  const std::int64_t rows = map.Rows();

  start->index = map.GetIndex(start->x, start->y);
  OpenList open(openSet.data());
  open.Push(start.get());

  for (int count = 1; !open.IsEmpty() && !stop.stop_requested(); ++count) {
    GridPos& cur = open.Pop();
    if (std::cmp_less(static_cast<unsigned>(cur.index), usable)) marks[cur.index] = Mark::Closed;
    if (cur.Equal(goal)) return &cur == start.get() ? start : Share(cur);
    if (static_cast<float>(count) >= MaxVaule) break;

    for (const TowardDelta& step : kNeighbours) {
      const std::int64_t x = std::int64_t{cur.x} + step.x;
      const std::int64_t y = std::int64_t{cur.y} + step.y;
      if (x < 0 || x >= columns || y < 0 || y >= rows) continue;
      const auto index = static_cast<std::size_t>(x + y * columns);
      if (index >= usable || marks[index] == Mark::Closed || !cells[index].Passes(gridType)) continue;

      GridPos& next = nodes[index];
      const float cost = cur.gCost + GetDistanceNodes(cur, next) + CalcNodeExtraCost(cur.parent.get(), next, goal);
      if (marks[index] == Mark::Open && cost >= next.gCost) continue;
      next.SetGCost(cost);
      if (&cur == start.get()) {
        next.parent = start;
      } else if (SameOwner(next.parent, mMapGridPosArray)) {
        // It moves the count of the old link, which saves two atomic operations in the search's innermost loop.
        next.parent = GridRef(std::move(next.parent), &cur);
      } else {
        next.parent = Share(cur);
      }
      if (marks[index] == Mark::Open) continue;

      next.SetHCost(GetDistanceNodes(next, goal));
      next.index = static_cast<int>(index);
      marks[index] = Mark::Open;
      open.Push(&next);
    }
  }
  return nullptr;
}

void PathSearch::CalculatePath(const GridRef& startNode, GridRef endNode, std::vector<GridRef>& pathList) {
  std::vector<GridRef> path;
  const bool hasEnd = endNode != nullptr;
  for (GridRef cell = std::move(endNode); cell && cell != startNode;) {
    // Links left by different searches can form a circle, which sooner or later returns to one of these landmarks.
    if (!path.empty() && cell == path[std::bit_floor(path.size()) - 1])
      throw InvalidOperationError("the parents form a circle");
    path.push_back(cell);
    cell = cell->parent;
  }
  if (hasEnd) path.push_back(startNode);
  pathList = std::move(path);
}

}  // namespace quar
