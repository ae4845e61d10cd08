#pragma once

#include <stop_token>
#include <string_view>
#include <vector>

#include "map/game_map_info.h"
#include "map/grid_pos.h"
#include "map/node_table.h"

namespace quar {

/// A* over the eight neighbours of a cell, on the calling thread, through the nodes of a `NodeTable`. A straight step
/// costs 10, a diagonal one 14, also past a corner, and a bend up to 2 more. The start need not be passable.
///
/// Callers and servers rely on the very cells that it gives, so the order of the neighbours, the order of the sums and
/// the heap's ties must all stay. So must this: an open cell whose cost drops keeps its place in the heap.
///
/// A search writes the costs, `index` and `parent` of the nodes that it reaches and leaves them there. It keeps only
/// the marks and the heap's slots of its own, which it reuses, so a search allocates nothing once one as large has run.
class PathSearch {
 public:
  /// A search gives up after taking this many cells from the heap.
  static constexpr float MaxVaule = 100000000.0F;

  /// What a search is asked.
  struct Request {
    /// The path ends with this very object, and the first steps link to it. The search writes its `index`, but reads
    /// nothing else of it, so that its owner may move it meanwhile.
    GridRef start;
    /// Where `start` stands, with the costs and the parent that the search begins with: those of `start`.
    GridPos from;
    GridPos end;
    /// Above 0, the goal is the first passable cell that far from `end` in one of the eight directions, and a start
    /// within that range is the whole path. Otherwise the goal is `end`.
    int rang = 0;
  };

  /// What a search gives. The search writes no log line itself, so that its caller may hold a lock around it and log
  /// once it has let go.
  struct Found {
    /// The path goal first, ending with `start` itself; empty when there is none or a stop is requested.
    std::vector<GridRef> path;
    /// A line for the caller to log as an error; empty when there is none.
    std::string_view error;
  };

  /// Without a map there is no path and an error to log.
  Found NewFindPath(const GameMapInfo* map, NodeTable& table, const Request& request, std::uint8_t gridType,
                    const std::stop_token& stop = {});

  /// Follows the parents from `endNode` until the object `startNode` or a cell without a parent, and ends with
  /// `startNode`. Links that run in a circle are an `InvalidOperationError`.
  static void CalculatePath(const GridRef& startNode, GridRef endNode, std::vector<GridRef>& pathList);

 private:
  enum class Mark : std::uint8_t { Unseen, Closed, Open };

  /// The goal's node; empty when it cannot be reached.
  GridRef RealFindPath(const GameMapInfo& map, NodeTable& table, const Request& request, const GridPos& goal,
                       std::uint8_t gridType, const std::stop_token& stop);

  std::vector<Mark> openSetKey;
  /// The heap's slots. A cell enters at most once, so they are all there before a search begins.
  std::vector<GridPos*> openSet;
};

}  // namespace quar
