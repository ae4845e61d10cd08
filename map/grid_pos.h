#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/geometry.h"

namespace quar {

struct GridPos;

/// Cells are shared, and their identity matters.
using GridRef = std::shared_ptr<GridPos>;

/// A cell of the grid, which is also a node of the search. The operations on world positions use the current map.
struct GridPos {
  /// "No cell", at the lowest coordinates there are. Never change either of these.
  static const GridRef NULL_GRIDPOS;
  static const GridRef Zero_GRIDPOS;

  GridPos() = default;
  GridPos(int a, int b) : x(a), y(b) {}
  explicit GridPos(Vector3 pos) { Set(pos); }

  // These change only the coordinates.
  void Set(Vector3 pos);
  void Set(const GridPos& grid) { Set(grid.x, grid.y); }
  void Set(int column, int row) {
    x = column;
    y = row;
  }
  void Reset() { Set(0, 0); }

  float GetGCost() const { return gCost; }
  float GetHCost() const { return hCost; }
  float GetFCost() const { return fCost; }
  // An equal cost changes nothing, not even a sum that no longer matches.
  void SetGCost(float cost) {
    if (cost == gCost) return;
    gCost = cost;
    fCost = hCost + cost;
  }
  void SetHCost(float cost) {
    if (cost == hCost) return;
    hCost = cost;
    fCost = gCost + cost;
  }
  bool IsNearestNode(const GridPos& node) const { return fCost < node.fCost && hCost < node.hCost; }

  bool Equal(const GridPos& pos) const { return x == pos.x && y == pos.y; }
  /// In steps, where a diagonal one counts as one.
  int Distance(const GridPos& other) const;
  Vector3 ToCenterPos() const;
  /// False without a current map.
  bool Walkable(std::uint8_t gridType) const;
  /// "(1,2)".
  std::u16string ToString() const;

  int x = 0;
  int y = 0;

  // A search rewrites the rest on the cells that it reaches, so read them only while none runs.
  int index = 0;
  float gCost = 0;  ///< From the start.
  float hCost = 0;  ///< The estimate to the goal.
  float fCost = 0;  ///< Their sum.
  /// The cell before this one on the search's way. It keeps that cell alive, and so does a copy. A node table empties
  /// the links of its nodes when it goes, which for the finder's tables is at the worker's turn after the `Init` that
  /// replaced them.
  GridRef parent;
};

}  // namespace quar
