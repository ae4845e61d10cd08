#pragma once

#include <stop_token>
#include <vector>

#include "map/game_map_info.h"
#include "map/grid_pos.h"

namespace quar {

/// A* over the eight neighbours of a cell, on the calling thread. A straight step costs 10, a diagonal one 14, also
/// past a corner, and a bend up to 2 more. The start need not be passable.
///
/// Callers and servers rely on the very cells that it gives, so the order of the neighbours, the order of the sums and
/// the heap's ties must all stay. So must this: an open cell whose cost drops keeps its place in the heap.
class PathSearch {
 public:
  /// A search gives up after taking this many cells from the heap.
  static constexpr float MaxVaule = 100000000.0F;

  /// Makes room for at least `num` nodes, and gives one to every cell of `map`, if there is a map. Cells that are held
  /// stay valid, though those of a table that is reused take the coordinates of the new map.
  void Init(int num, const GameMapInfo* map);

  /// Empty for an index that has no node.
  GridRef GetGrid(int index) const;

  /// The path goal first, ending with the object `start` itself; empty when there is none or a stop is requested. With
  /// a range above 0 the goal is the first passable cell that far from `end` in one of the eight directions, and a
  /// start within that range is the whole path.
  std::vector<GridRef> NewFindPath(const GameMapInfo* map, const GridRef& start, const GridPos& end, int rang,
                                   std::uint8_t gridType, const std::stop_token& stop = {});

  /// Follows the parents from `endNode` until the object `startNode` or a cell without a parent, and ends with
  /// `startNode`. Links that run in a circle are an `InvalidOperationError`.
  static void CalculatePath(const GridRef& startNode, GridRef endNode, std::vector<GridRef>& pathList);

 private:
  enum class Mark : std::uint8_t { Unseen, Closed, Open };
  using Nodes = std::vector<GridPos>;

  GridRef Share(GridPos& node) const { return {mMapGridPosArray, &node}; }
  /// The goal's node; empty when it cannot be reached.
  GridRef RealFindPath(const GameMapInfo& map, const GridRef& start, const GridPos& goal, std::uint8_t gridType,
                       const std::stop_token& stop);

  /// By cell index. Whoever holds a node shares the block, so it never moves: a larger table is a new block.
  std::shared_ptr<Nodes> mMapGridPosArray = std::make_shared<Nodes>();
  std::vector<Mark> openSetKey;
  /// The heap's slots. A cell enters at most once, so they are all there before a search begins.
  std::vector<GridPos*> openSet;
};

}  // namespace quar
