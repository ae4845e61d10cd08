#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "map/grid_pos.h"

namespace quar {

/// Every cell of a path, with a cursor for walking it. Whatever changes the cells moves the cursor back to the first.
/// A pop or a peek past the end gives the last cell, and `NULL_GRIDPOS` when there is none.
class PathQueue {
 public:
  using Cells = std::vector<GridRef>;

  /// The cells not yet popped.
  int Count() const { return std::max(Size() - currentIndex, 0); }
  /// A copy of those; none when there are none.
  std::optional<Cells> ReduceList() const;
  Cells& Corners() { return corners; }
  const Cells& Corners() const { return corners; }

  void Clear() { SetPath({}); }
  void AddPoint(GridRef tile) { AddPointByIndex(std::move(tile), Size()); }
  // An index outside the path changes nothing.
  void AddPointByIndex(GridRef tile, int index);
  void RemovePointByIndex(int index);
  /// Takes the cells goal first.
  void SetPath(Cells goalFirst);
  // Both append.
  void UpdatePath(const PathQueue& path) { UpdatePath(path.corners); }
  void UpdatePath(Cells more);

  GridRef Pop();
  void PopNoResult() { currentIndex += Count() > 0 ? 1 : 0; }
  GridRef TryPop() const { return Ahead(0); }
  GridRef TrySecondPop() const { return Ahead(1); }
  GridRef TryThirdPop() const { return Ahead(2); }
  GridRef TryEndPop() const { return TryPopByIndex(Size() - 1); }
  /// From the first cell, not from the cursor; `NULL_GRIDPOS` outside the path.
  GridRef TryPopByIndex(int index) const;

  /// Looks for the role's cell among the first `checkMax`, dropping every cell that is not it, and says whether it was
  /// found. It does nothing once a cell has been popped, nor for no cell, `NULL_GRIDPOS` or `Zero_GRIDPOS` itself.
  bool ThrowTileAndNeedFind(const GridRef& roleTile, int checkMax);

  /// "(1,2)|(2,3)|", cut at 2048 characters. Main thread only.
  std::u16string ToString() const;

 private:
  int Size() const { return static_cast<int>(corners.size()); }
  GridRef Ahead(int steps) const { return TryPopByIndex(std::min(currentIndex + steps, Size() - 1)); }

  Cells corners;
  int currentIndex = 0;
};

}  // namespace quar
