#pragma once

#include <memory>
#include <stop_token>
#include <string_view>
#include <vector>

#include "map/game_map_info.h"
#include "map/grid_pos.h"

namespace quar {

/// A* over the eight neighbours of a cell, on the calling thread. A straight step costs 10, a diagonal one 14, also
/// past a corner, and a bend up to 2 more. The start need not be passable.
///
/// Callers and servers rely on the very cells that it gives, so the order of the neighbours, the order of the sums and
/// the heap's ties must all stay. So must this: an open cell whose cost drops keeps its place in the heap.
///
/// The search works on a node table, which it shares with whoever holds one of its nodes: a node handed out keeps the
/// table alive, and so does every `parent` link between its nodes, also a copy of one. Since those links make a table
/// hold itself, a table that the search no longer uses is freed by the search itself, at its next `Use` or `Release`
/// after the last node outside it has been let go. A weak reference does not hold a node. A table still held when the
/// search is destroyed is never freed.
class PathSearch {
 public:
  /// The node of cell index i is at slot i. A table never changes the coordinates of its nodes, nor their number: a
  /// map that it does not fit gets a new table.
  using Table = std::shared_ptr<std::vector<GridPos>>;

  /// A search gives up after taking this many cells from the heap.
  static constexpr float MaxVaule = 100000000.0F;

  PathSearch() = default;
  PathSearch(const PathSearch&) = delete;
  PathSearch& operator=(const PathSearch&) = delete;
  ~PathSearch();

  /// `previous` itself when its first nodes are the cells of `map`, or when there is no map. Otherwise a new table: a
  /// node for each cell of `map` and then, since a table never shrinks, one for each further node of `previous`, at
  /// the same coordinates. It reads only the coordinates of `previous`, so a search may go on using it.
  static Table TableFor(const Table& previous, const GameMapInfo* map);

  /// Searches on `TableFor(the table in use, map)` from now on.
  void Init(const GameMapInfo* map) { Use(TableFor(mMapGridPosArray, map)); }
  /// Searches on `table` from now on, and releases the tables that nobody else holds.
  void Use(Table table);
  /// Frees the tables that it no longer uses and that nobody else holds.
  void Release();

  /// Empty for an index that has no node.
  GridRef GetGrid(int index) const { return GetGrid(mMapGridPosArray, index); }
  static GridRef GetGrid(const Table& table, int index);

  /// What a search gives. The search writes no log line itself, so that its caller may hold a lock around it and log
  /// once it has let go.
  struct Found {
    /// The path goal first, ending with the object `start` itself; empty when there is none or a stop is requested.
    std::vector<GridRef> path;
    /// A line for the caller to log as an error; empty when there is none.
    std::string_view error;
  };

  /// With a range above 0 the goal is the first passable cell that far from `end` in one of the eight directions, and
  /// a start within that range is the whole path. Without a map there is no path and an error to log.
  Found NewFindPath(const GameMapInfo* map, const GridRef& start, const GridPos& end, int rang, std::uint8_t gridType,
                    const std::stop_token& stop = {});

  /// Follows the parents from `endNode` until the object `startNode` or a cell without a parent, and ends with
  /// `startNode`. Links that run in a circle are an `InvalidOperationError`.
  static void CalculatePath(const GridRef& startNode, GridRef endNode, std::vector<GridRef>& pathList);

 private:
  enum class Mark : std::uint8_t { Unseen, Closed, Open };

  /// A table that is no longer used, and the number of links between its own nodes.
  struct Retired {
    Table table;
    long links;
  };

  GridRef Share(GridPos& node) const { return {mMapGridPosArray, &node}; }
  /// The goal's node; empty when it cannot be reached.
  GridRef RealFindPath(const GameMapInfo& map, const GridRef& start, const GridPos& goal, std::uint8_t gridType,
                       const std::stop_token& stop);

  Table mMapGridPosArray = std::make_shared<std::vector<GridPos>>();
  /// Those that are still held outside.
  std::vector<Retired> m_retired;
  std::vector<Mark> openSetKey;
  /// The heap's slots. A cell enters at most once, so they are all there before a search begins.
  std::vector<GridPos*> openSet;
};

}  // namespace quar
