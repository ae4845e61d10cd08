/*
 * Keeps a path in walking order and steps a cursor over it, so popping leaves the cells in place.
 * Inserting, removing, replacing and appending put the cursor back to 0, and trimming by the
 * role's cell works only while it is there.
 */
#include "map/path_queue.h"

#include "text/string_merger.h"

namespace quar {

std::optional<PathQueue::Cells> PathQueue::ReduceList() const {
  return Count() > 0 ? std::optional(Cells(corners.begin() + currentIndex, corners.end())) : std::nullopt;
}

void PathQueue::AddPointByIndex(GridRef tile, int index) {
  // `Size()` itself is accepted and appends, which `AddPoint` relies on.
  if (index < 0 || index > Size()) return;
  corners.insert(corners.begin() + index, std::move(tile));
  currentIndex = 0;
}

void PathQueue::RemovePointByIndex(int index) {
  if (index < 0 || index >= Size()) return;
  corners.erase(corners.begin() + index);
  currentIndex = 0;
}

void PathQueue::SetPath(Cells goalFirst) {
  corners = std::move(goalFirst);
  std::ranges::reverse(corners);
  currentIndex = 0;
}

// `more` is the function's own copy, so a queue can be appended to itself.
void PathQueue::UpdatePath(Cells more) {
  std::ranges::move(more, std::back_inserter(corners));
  currentIndex = 0;
}

GridRef PathQueue::Pop() {
  GridRef cell = TryPop();
  PopNoResult();
  return cell;
}

GridRef PathQueue::TryPopByIndex(int index) const {
  return index >= 0 && index < Size() ? corners[static_cast<std::size_t>(index)] : GridPos::NULL_GRIDPOS;
}

bool PathQueue::ThrowTileAndNeedFind(const GridRef& roleTile, int checkMax) {
  if (currentIndex != 0 || !roleTile || roleTile == GridPos::Zero_GRIDPOS || roleTile->Equal(*GridPos::NULL_GRIDPOS)) {
    return false;
  }
  const auto limit = corners.begin() + std::clamp(checkMax, 0, Size());
  const auto role =
      std::find_if(corners.begin(), limit, [&](const GridRef& cell) { return cell && cell->Equal(*roleTile); });
  const bool found = role != limit;
  // With cells A, B, C, D and `checkMax` 3, a role on C leaves C, D and gives true; a role on D
  // leaves D and gives false.
  corners.erase(corners.begin(), role);
  return found;
}

std::u16string PathQueue::ToString() const {
  const auto merger = StringMerger::CreateMerger();
  for (const GridRef& cell : corners) *merger + cell + u'|';
  std::u16string text = merger->ToString();
  merger->Destroy();
  return text;
}

}  // namespace quar
