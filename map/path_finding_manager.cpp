#include "map/path_finding_manager.h"

#include <exception>

#include "core/game_log.h"
#include "map/path_utility.h"
#include "platform/errors.h"

namespace quar {

PathFindingManager::~PathFindingManager() {
  OnDestroy();
  // So that the search, which goes next, finds its tables held by nobody else.
  m_latest = nullptr;
}

void PathFindingManager::Init(int /*num*/, bool useThread) {
  {
    const std::scoped_lock lock(m_stateLock);
    m_pendingInits.push_back({++m_initsAsked, PathUtility::CurMapGridInfo()});
  }
  if (useThread) {
    StartWorker();
  } else {
    LatestTable();
  }
}

PathSearch::Table PathFindingManager::LatestTable() {
  std::unique_lock lock(m_stateLock);
  if (m_pendingInits.empty()) return m_latest;
  PathSearch::Table table = m_latest;
  const std::vector<PendingInit> inits = m_pendingInits;
  lock.unlock();

  // A map that cannot have a table leaves the one before it, and the others are still built.
  std::exception_ptr failure;
  for (const PendingInit& init : inits) {
    try {
      table = PathSearch::TableFor(table, init.map.get());
    } catch (...) {
      failure = std::current_exception();
    }
  }

  lock.lock();
  if (inits.back().ticket > m_initsBuilt) {
    m_latest = std::move(table);
    m_initsBuilt = inits.back().ticket;
    std::erase_if(m_pendingInits, [&](const PendingInit& init) { return init.ticket <= m_initsBuilt; });
  }
  if (failure) std::rethrow_exception(failure);
  return m_latest;
}

void PathFindingManager::StartPathFind(GridRef start, GridRef end, Vector3 /*rolePos*/, int rang,
                                       Action finishCallBack) {
  if (!start || !end) throw MissingArgumentError("a path needs a start and an end");
  {
    const std::scoped_lock lock(m_stateLock);
    if (m_IsPathFinding) return;
    m_waiting = {std::move(start), std::move(end), rang};
    m_finished.reset();
  }
  PathFindFinishCallBack = std::move(finishCallBack);
  StartWorker();
}

void PathFindingManager::StartWorker() {
  if (m_AutoPathFindThread) return;
  m_AutoPathFindThread.emplace([this, first = true](const std::stop_token& stop) mutable {
    if (std::exchange(first, false)) Worker::RaisePriority();
    CallBack_PathFindThread(stop);
    return m_pause;
  });
}

void PathFindingManager::CallBack_PathFindThread(const std::stop_token& stop) {
  std::unique_lock lock(m_stateLock);
  const std::optional<Request> request = std::exchange(m_waiting, std::nullopt);
  const std::uint8_t gridType = mapGridType;
  m_IsPathFinding = request.has_value();
  lock.unlock();

  std::vector<GridRef> path = CheckPathValid(request, gridType, stop);
  lock.lock();
  if (std::exchange(m_IsPathFinding, false)) m_finished = std::move(path);
}

std::vector<GridRef> PathFindingManager::CheckPathValid(const std::optional<Request>& request, std::uint8_t gridType,
                                                        const std::stop_token& stop) {
  PathSearch::Found found;
  try {
    // Also without a request, so that the tables of `Init` with a thread are built before they are needed.
    PathSearch::Table table = LatestTable();
    const std::scoped_lock searching(m_Lock);
    m_search.Use(std::move(table));
    if (!request) return {};
    const GridPos end(request->end->x, request->end->y);
    found =
        m_search.NewFindPath(PathUtility::CurMapGridInfo().get(), request->start, end, request->rang, gridType, stop);
  } catch (...) {
    // The lock is let go by now, since a log handler may call back in.
    GameLog::LogError(CurrentError().Text());
    return {};
  }
  if (!found.error.empty()) GameLog::LogError(found.error);
  return std::move(found.path);
}

void PathFindingManager::StopPathFind() {
  PathFindFinishCallBack = nullptr;
  const std::scoped_lock lock(m_stateLock);
  m_waiting.reset();
  m_IsPathFinding = false;
  m_finished.reset();
}

void PathFindingManager::OnUpdate(Vector3 /*rolePos*/) {
  std::unique_lock lock(m_stateLock);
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
  StopPathFind();
  if (const auto queue = std::exchange(resultPathQueue, nullptr)) queue->Clear();
}

std::uint8_t PathFindingManager::MapGridType() const {
  const std::scoped_lock lock(m_stateLock);
  return mapGridType;
}

void PathFindingManager::SetMapGridType(std::uint8_t gridType) {
  const std::scoped_lock lock(m_stateLock);
  mapGridType = gridType;
}

GridRef PathFindingManager::GetGrid(int index) { return PathSearch::GetGrid(LatestTable(), index); }

bool PathFindingManager::CalculatePath(const GridRef& startNode, GridRef endNode, std::vector<GridRef>& pathList) {
  const std::scoped_lock lock(m_Lock);
  PathSearch::CalculatePath(startNode, std::move(endNode), pathList);
  return true;
}

}  // namespace quar
