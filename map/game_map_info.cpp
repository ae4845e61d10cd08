/*
 * Derives the map's whole-number sizes and answers questions about its cells, which lie row by row
 * in `grids`. Tests by coordinates go through `CellAt`, and `GetGridXY` reverses `GetIndex`. These
 * read `usWidth` and `usHeight` directly, so they do not depend on `InitBaseInfo`.
 */
#include "map/game_map_info.h"

#include "platform/text/number_text.h"

namespace quar {

void GameMapInfo::InitBaseInfo() {
  m_nWorldSizeX = Truncate<int>(usWorldWidth);
  m_nWorldSizeZ = Truncate<int>(usWorldHeight);
  m_nTextureSizeX = Columns();
  m_nTextureSizeZ = Rows();
  m_vec3Origin = {fOriginX, 0, fOriginY};
  m_vec2WorldToTex = {usWidth / usWorldWidth, usHeight / usWorldHeight};
}

int GameMapInfo::Columns() const { return Truncate<int>(usWidth); }
int GameMapInfo::Rows() const { return Truncate<int>(usHeight); }

const MapGridInfo* GameMapInfo::CellAt(int x, int y) const {
  const int index = GetIndex(x, y);
  // The index alone is not enough: with 10 columns, (12, 0) gives 12, which is the cell (2, 1).
  // `HasCell` covers a `grids` that is shorter than the grid.
  return LocateZoneCell(x, y) && HasCell(index) ? &grids[static_cast<std::size_t>(index)] : nullptr;
}

bool GameMapInfo::Check(int index, std::uint8_t GridType) const {
  return HasCell(index) && grids[static_cast<std::size_t>(index)].Passes(GridType);
}

bool GameMapInfo::Check(int xIndex, int yIndex, std::uint8_t GridType) const {
  const MapGridInfo* const cell = CellAt(xIndex, yIndex);
  return cell != nullptr && cell->Passes(GridType);
}

int GameMapInfo::GetSubMapID(int x, int y) const {
  const MapGridInfo* const cell = CellAt(x, y);
  // A flag of 0x53 gives 5, its upper four bits.
  return cell != nullptr ? cell->flag >> 4 : 0;
}

bool GameMapInfo::LocateZoneCell(int xIndex, int yIndex) const {
  return xIndex >= 0 && yIndex >= 0 && static_cast<float>(xIndex) < usWidth && static_cast<float>(yIndex) < usHeight;
}

int GameMapInfo::GetIndex(int xIndex, int yIndex) const {
  // The product is taken in 64 bits, since it could overflow an int.
  return static_cast<int>(xIndex + std::int64_t{yIndex} * Columns());
}

void GameMapInfo::GetGridXY(int index, int& x, int& y) const {
  const std::int64_t columns = Columns();
  // With 10 columns, 23 gives (3, 2). Zero columns are handled apart because they would divide by
  // zero.
  x = columns == 0 ? index : static_cast<int>(index % columns);
  y = columns == 0 ? 0 : static_cast<int>(index / columns);
}

void GameMapInfo::SetGridType(int xIndex, int yIndex, emMapGridType GridType) {
  if (CellAt(xIndex, yIndex) == nullptr) return;
  grids[static_cast<std::size_t>(GetIndex(xIndex, yIndex))].flag |= static_cast<std::uint8_t>(GridType);
}

}  // namespace quar
