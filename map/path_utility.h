#pragma once

#include <memory>

#include "map/game_map_info.h"

namespace quar {

/// The current map, and conversions between world positions and its cells. A conversion belongs to the main thread,
/// and without a current map it is an `InvalidOperationError`.
class PathUtility {
 public:
  // From any thread. A search that is running keeps the map that it began on.
  static std::shared_ptr<GameMapInfo> CurMapGridInfo();
  static void SetCurMapGridInfo(std::shared_ptr<GameMapInfo> map);

  /// The nearest column or row inside the grid. Each leaves the position's height in the map's origin, which is how
  /// the way back comes to lie 3 units above the ground that the game last asked about.
  static std::int16_t GetCellIndexX(Vector3 pos);
  static std::int16_t GetCellIndexY(Vector3 pos);

  /// Halves go upward.
  static int FloatToInt(float x);

  /// The flag has no effect.
  static Vector3 GetWorldPosFromCellIndex(float numX, float numY, bool bToNavPoint);
  static Vector3 GetWorldPosFromCellIndex(int numX, int numY, bool bToNavPoint);
  static Vector3 GetWorldPosFromCellIndex(std::uint32_t numX, std::uint32_t numY);

  // False without a current map.
  static bool Walkalbe(Vector3 pos, emMapGridType gridType) { return Walkalbe(CurMapGridInfo().get(), pos, gridType); }
  /// The cell is found on the current map and tested on `mapInfo`, which may be null.
  static bool Walkalbe(const GameMapInfo* mapInfo, Vector3 pos, emMapGridType gridType);
};

}  // namespace quar
