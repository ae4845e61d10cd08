/*
 * Builds small maps for the map tests, either passable throughout or drawn as rows of text.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "map/game_map_info.h"

namespace quar::test {

/// One world unit per cell, all passable.
inline std::shared_ptr<GameMapInfo> OpenMap(int columns, int rows) {
  auto map = std::make_shared<GameMapInfo>();
  map->usWidth = map->usWorldWidth = static_cast<float>(columns);
  map->usHeight = map->usWorldHeight = static_cast<float>(rows);
  map->grids.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), {Nav});
  // Comes after the sizes are set, since the conversions work from what it derives.
  map->InitBaseInfo();
  return map;
}

/// "#" is a wall.
inline std::shared_ptr<GameMapInfo> DrawnMap(const std::vector<std::string>& rows) {
  // The first row sets the width, so there must be one and no row may be longer, or the cells
  // would run out.
  auto map = OpenMap(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
  auto cell = map->grids.begin();
  for (const std::string& row : rows) {
    for (const char c : row) (cell++)->flag = c == '#' ? UnReach : Nav;
  }
  return map;
}

}  // namespace quar::test
