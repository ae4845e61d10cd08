#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/geometry.h"

namespace quar {

/// The passability masks. They go to the tests as one byte, and may be combined.
enum emMapGridType : std::int32_t { UnReach = 0, Nav = 1, Move = 2 };

struct MapGridInfo {
  /// Bits 0 and 1 say who may pass, and bits 4 to 7 name the sub-map.
  std::uint8_t flag = 0;

  bool Passes(std::uint8_t mask) const { return (mask & flag & 3) != 0; }
};

/// A rectangle of cells over the world's x/z plane. The game fills the first ten fields and calls `InitBaseInfo`, and
/// then leaves them alone while a search runs. A cell outside the grid or beyond `grids` passes no test.
class GameMapInfo {
 public:
  std::uint32_t headFlag = 0;  ///< Only carried.
  float usWidth = 0;           ///< In cells.
  float usHeight = 0;
  float fOriginX = 0;      ///< World x of cell (0, 0).
  float fOriginY = 0;      ///< World z of cell (0, 0).
  float fOriginZ = 0;      ///< Only carried.
  float usWorldWidth = 0;  ///< In world units.
  float usWorldHeight = 0;
  float fWorldHeightZ = 0;         ///< Only carried.
  std::vector<MapGridInfo> grids;  ///< Row by row.

  Vector3 m_vec3Origin{0};      ///< Its y is the height of the last position that was converted to a cell.
  Vector2 m_vec2WorldToTex{0};  ///< Cells per world unit.
  int m_nWorldSizeX = 256;
  int m_nWorldSizeZ = 256;
  int m_nTextureSizeX = 128;  ///< The columns that conversions clamp to.
  int m_nTextureSizeZ = 128;

  /// Derives the second group of fields from the first.
  void InitBaseInfo();

  // `usWidth` and `usHeight` in whole cells.
  int Columns() const;
  int Rows() const;

  bool Check(int index, std::uint8_t GridType) const;
  bool Check(int xIndex, int yIndex, std::uint8_t GridType) const;
  bool Walkable(int index, std::uint8_t gridType) const { return Check(index, gridType); }
  bool Walkable(int x, int y, std::uint8_t gridType) const { return Check(x, y, gridType); }
  /// 0 where there is no cell.
  int GetSubMapID(int x, int y) const;

  /// Whether the cell lies inside the grid.
  bool LocateZoneCell(int xIndex, int yIndex) const;
  /// Neither tests the range.
  int GetIndex(int xIndex, int yIndex) const;
  void GetGridXY(int index, int& x, int& y) const;

 protected:
  /// Adds the mask's bits to a cell. It never clears one.
  void SetGridType(int xIndex, int yIndex, emMapGridType GridType);

 private:
  bool HasCell(int index) const { return index >= 0 && index < std::ssize(grids); }
  /// Null where there is none.
  const MapGridInfo* CellAt(int x, int y) const;
};

}  // namespace quar
