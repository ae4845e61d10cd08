/*
 * Keeps one current map behind a lock and converts between world positions and cell indices by its
 * origin and scale. World x gives the column and world z the row. Each conversion holds its own
 * reference to the map, so replacing it meanwhile does not free it.
 */
#include "map/path_utility.h"

#include "platform/base/errors.h"
#include "platform/base/mutex.h"
#include "platform/text/number_text.h"

namespace quar {
namespace {

Mutex s_currentLock;
std::shared_ptr<GameMapInfo> s_current GUARDED_BY(s_currentLock);

std::shared_ptr<GameMapInfo> RequiredMap() {
  auto map = PathUtility::CurMapGridInfo();
  if (!map) throw InvalidOperationError("there is no current map");
  return map;
}

// Rounds first and clamps after: with 100 cells, 99.7 becomes 100 and then 99, and -3 becomes 0.
std::int16_t NearestCell(float cells, int count) {
  const int nearest = PathUtility::FloatToInt(cells);
  return static_cast<std::int16_t>(nearest < 0 ? 0 : std::min<std::int64_t>(nearest, std::int64_t{count} - 1));
}

}  // namespace

std::shared_ptr<GameMapInfo> PathUtility::CurMapGridInfo() {
  const MutexLock lock(s_currentLock);
  return s_current;
}

void PathUtility::SetCurMapGridInfo(std::shared_ptr<GameMapInfo> map) {
  const MutexLock lock(s_currentLock);
  // The swap leaves the old map in the parameter, which outlives the lock, so its reference is
  // dropped after the mutex is released.
  s_current.swap(map);
}

std::int16_t PathUtility::GetCellIndexX(Vector3 pos) {
  const auto map = RequiredMap();
  map->m_vec3Origin.y = pos.y;
  return NearestCell((pos.x - map->m_vec3Origin.x) * map->m_vec2WorldToTex.x, map->m_nTextureSizeX);
}

std::int16_t PathUtility::GetCellIndexY(Vector3 pos) {
  const auto map = RequiredMap();
  map->m_vec3Origin.y = pos.y;
  return NearestCell((pos.z - map->m_vec3Origin.z) * map->m_vec2WorldToTex.y, map->m_nTextureSizeZ);
}

int PathUtility::FloatToInt(float x) { return Truncate<int>(std::floor(x + 0.5F)); }

// Undoes the scale, then the origin: with scale 2 and origin x 10, column 6 gives 6 / 2 + 10 = 13.
Vector3 PathUtility::GetWorldPosFromCellIndex(float numX, float numY, bool /*bToNavPoint*/) {
  const auto map = RequiredMap();
  return Vector3(numX / map->m_vec2WorldToTex.x, 3, numY / map->m_vec2WorldToTex.y) + map->m_vec3Origin;
}

Vector3 PathUtility::GetWorldPosFromCellIndex(int numX, int numY, bool bToNavPoint) {
  return GetWorldPosFromCellIndex(static_cast<float>(numX), static_cast<float>(numY), bToNavPoint);
}

Vector3 PathUtility::GetWorldPosFromCellIndex(std::uint32_t numX, std::uint32_t numY) {
  return GetWorldPosFromCellIndex(static_cast<float>(numX), static_cast<float>(numY), false);
}

bool PathUtility::Walkalbe(const GameMapInfo* mapInfo, Vector3 pos, emMapGridType gridType) {
  // The current map is tested first because the index conversions throw without one.
  return mapInfo != nullptr && CurMapGridInfo() &&
         mapInfo->Walkable(GetCellIndexX(pos), GetCellIndexY(pos), static_cast<std::uint8_t>(gridType));
}

}  // namespace quar
