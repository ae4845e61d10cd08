/*
 * Ties a cell to the world and the current map by handing the conversions and the search for that
 * map to `PathUtility`.
 */
#include "map/grid_pos.h"

#include "core/quar_utility.h"
#include "map/path_utility.h"

namespace quar {

// Both coordinates are negative, so this cell is walkable on no map.
const GridRef GridPos::NULL_GRIDPOS =
    std::make_shared<GridPos>(std::numeric_limits<int>::min(), std::numeric_limits<int>::min());
const GridRef GridPos::Zero_GRIDPOS = std::make_shared<GridPos>();

void GridPos::Set(Vector3 pos) { Set(PathUtility::GetCellIndexX(pos), PathUtility::GetCellIndexY(pos)); }
int GridPos::Distance(const GridPos& other) const { return QuarUtility::GetDistance(x, y, other.x, other.y); }
Vector3 GridPos::ToCenterPos() const { return PathUtility::GetWorldPosFromCellIndex(x, y, false); }

bool GridPos::Walkable(std::uint8_t gridType) const {
  // Fetched once, so that the null test and the query see the same map.
  const auto map = PathUtility::CurMapGridInfo();
  return map && map->Walkable(x, y, gridType);
}

std::u16string GridPos::ToString() const { return u'(' + TextOf(x) + u',' + TextOf(y) + u')'; }

}  // namespace quar
