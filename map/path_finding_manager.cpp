#include "map/path_finding_manager.h"

#include "core/game_log.h"
#include "map/path_utility.h"
#include "platform/errors.h"

namespace quar {

/// Whoever gets the table first builds it, so nobody sees it before an `Init` that was asked for earlier.
std::unique_lock<std::mutex> PathFindingManager::LockSearch() {
  std::unique_lock lock(m_searchLock);
  BuildPendingTables();
  return lock;
}

void PathFindingManager::BuildPendingTables() {
  while (const auto init = m_pendingInits.TryPop()) m_search.Init(init->second.get());
}

void PathFindingManager::Init(int num, bool useThread) {
  m_pendingInits.Push({num, PathUtility::CurMapGridInfo()});
  if (!useThread) {
    LockSearch();
    return;
  }
  // The turn never waits for a running search, so that the next `Init` can replace this worker at once.
  m_initThread.emplace([this](const std::stop_token&) {
    const std::unique_lock lock(m_searchLock, std::try_to_lock);
    if (!lock) return m_pause;
    BuildPendingTables();
    return std::chrono::milliseconds(std::chrono::hours(24));
  });
}

void PathFindingManager::StartPathFind(GridRef start, const GridRef& end, Vector3 /*rolePos*/, int rang,
                                       Action finishCallBack) {
  if (!start || !end) throw MissingArgumentError("a path needs a start and an end");
  {
    const std::scoped_lock lock(m_Lock);
    if (m_IsPathFinding) return;
    m_waiting = {std::move(start), {end->x, end->y}, rang};
    m_finished.reset();
  }
  PathFindFinishCallBack = std::move(finishCallBack);
  if (m_AutoPathFindThread) return;
  m_AutoPathFindThread.emplace([this, first = true](const std::stop_token& stop) mutable {
    if (std::exchange(first, false)) Worker::RaisePriority();
    CallBack_PathFindThread(stop);
    return m_pause;
  });
}

void PathFindingManager::CallBack_PathFindThread(const std::stop_token& stop) {
  std::unique_lock lock(m_Lock);
  const std::optional<Request> request = std::exchange(m_waiting, std::nullopt);
  if (!request) {
    lock.unlock();
    // Every turn, so that the tables that the game lets go of are freed.
    LockSearch(), m_search.Release();
    return;
  }
  const std::uint8_t gridType = mapGridType;
  m_IsPathFinding = true;
  lock.unlock();

  std::vector<GridRef> path = CheckPathValid(*request, gridType, stop);
  lock.lock();
  if (std::exchange(m_IsPathFinding, false)) m_finished = std::move(path);
}

std::vector<GridRef> PathFindingManager::CheckPathValid(const Request& request, std::uint8_t gridType,
                                                        const std::stop_token& stop) {
  try {
    const auto searching = LockSearch();
    return m_search.NewFindPath(PathUtility::CurMapGridInfo().get(), request.start, request.end, request.rang, gridType,
                                stop);
  } catch (...) {
    GameLog::LogError(CurrentError().Text());
    return {};
  }
}

void PathFindingManager::StopPathFind() {
  PathFindFinishCallBack = nullptr;
  const std::scoped_lock lock(m_Lock);
  m_waiting.reset();
  m_IsPathFinding = false;
  m_finished.reset();
}

void PathFindingManager::OnUpdate(Vector3 /*rolePos*/) {
  std::unique_lock lock(m_Lock);
  auto path = std::exchange(m_finished, std::nullopt);
  lock.unlock();
  if (!path) return;

  if (!resultPathQueue) resultPathQueue = std::make_shared<PathQueue>();
  resultPathQueue->SetPath(std::move(*path));
  // Forgotten first, since it may ask for the next path.
  std::exchange(PathFindFinishCallBack, nullptr)();
}

void PathFindingManager::OnDestroy() {
  m_AutoPathFindThread.reset();
  m_initThread.reset();
  StopPathFind();
  if (const auto queue = std::exchange(resultPathQueue, nullptr)) queue->Clear();
}

std::uint8_t PathFindingManager::MapGridType() const {
  const std::scoped_lock lock(m_Lock);
  return mapGridType;
}

void PathFindingManager::SetMapGridType(std::uint8_t gridType) {
  const std::scoped_lock lock(m_Lock);
  mapGridType = gridType;
}

GridRef PathFindingManager::GetGrid(int index) {
  const auto lock = LockSearch();
  return m_search.GetGrid(index);
}

bool PathFindingManager::CalculatePath(const GridRef& startNode, GridRef endNode, std::vector<GridRef>& pathList) {
  const auto lock = LockSearch();
  PathSearch::CalculatePath(startNode, std::move(endNode), pathList);
  return true;
}

}  // namespace quar
