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

PathSearch::Found PathSearch::NewFindPath(const GameMapInfo* map, NodeTable& table, const Request& request,
                                          std::uint8_t gridType, const std::stop_token& stop) {
  if (!request.start) throw MissingArgumentError("start");
  const GridPos& from = request.from;
  const GridPos& end = request.end;
  if (request.rang > 0 && QuarUtility::IsInRange(from.x, from.y, end.x, end.y, request.rang)) {
    return {{request.start}, {}};
  }
  if (map == nullptr) return {{}, "not found CurMapGridInfo:"};

  Found found;
  if (const auto goal = ChooseGoal(*map, end, std::max(request.rang, 0), gridType))
    CalculatePath(request.start, RealFindPath(*map, table, request, *goal, gridType, stop), found.path);
  return found;
}

GridRef PathSearch::RealFindPath(const GameMapInfo& map, NodeTable& table, const Request& request, const GridPos& goal,
                                 std::uint8_t gridType, const std::stop_token& stop) {
  GridPos& start = *request.start;
  // The start enters the heap as a stand-in, so that the search never reads the caller's object, which the game may be
  // moving.
  GridPos first = request.from;
  if (!map.LocateZoneCell(first.x, first.y) || table.size() == 0) return nullptr;
  first.index = start.index = map.GetIndex(first.x, first.y);

  // Beyond these there is either no cell or no node.
  const std::size_t usable = std::min(map.grids.size(), table.size());
  openSetKey.assign(usable, Mark::Unseen);
  if (openSet.size() < usable + 2) openSet.resize(usable + 2);
  GridPos* const nodes = table.data();
  const MapGridInfo* const cells = map.grids.data();
  Mark* const marks = openSetKey.data();
  const std::int64_t columns = map.Columns();
  const std::int64_t rows = map.Rows();

  OpenList open(openSet.data());
  open.Push(&first);

  for (int count = 1; !open.IsEmpty() && !stop.stop_requested(); ++count) {
    GridPos& cur = open.Pop();
    if (std::cmp_less(static_cast<unsigned>(cur.index), usable)) marks[cur.index] = Mark::Closed;
    if (cur.Equal(goal)) return &cur == &first ? request.start : table.Share(cur);
    if (static_cast<float>(count) >= MaxVaule) break;
    // The start's neighbours link to the caller's object, which stands where the stand-in does.
    const GridPos* const before = cur.parent.get() == &start ? &first : cur.parent.get();

    for (const TowardDelta& step : kNeighbours) {
      const std::int64_t x = std::int64_t{cur.x} + step.x;
      const std::int64_t y = std::int64_t{cur.y} + step.y;
      if (x < 0 || x >= columns || y < 0 || y >= rows) continue;
      const auto index = static_cast<std::size_t>(x + y * columns);
      if (index >= usable || marks[index] == Mark::Closed || !cells[index].Passes(gridType)) continue;

      GridPos& next = nodes[index];
      const float cost = cur.gCost + GetDistanceNodes(cur, next) + CalcNodeExtraCost(before, next, goal);
      if (marks[index] == Mark::Open && cost >= next.gCost) continue;
      next.SetGCost(cost);
      if (&cur == &first) {
        next.parent = request.start;
      } else {
        table.Link(next, cur);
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
