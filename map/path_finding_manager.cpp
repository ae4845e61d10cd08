#include "map/path_finding_manager.h"

#include "core/game_log.h"
#include "map/path_utility.h"
#include "platform/base/errors.h"

namespace quar {

PathFindingManager::~PathFindingManager() { OnDestroy(); }

void PathFindingManager::Init(int /*num*/, bool useThread) {
  std::shared_ptr<const GameMapInfo> map = PathUtility::CurMapGridInfo();
  if (!map) return;
  MutexLock lock(m_stateLock);
  PendingInit init{++m_initsAsked, std::move(map)};
  // Either way an older `Init` that waits for the worker is never built.
  std::optional<PendingInit> buildNow;
  if (useThread) {
    m_pendingInit = std::move(init);
  } else {
    m_pendingInit.reset();
    buildNow = std::move(init);
  }
  lock.Unlock();
  if (buildNow) {
    Build(*buildNow);
    // The table that this one replaced goes now, and not at the worker's next turn, which may be a long pause away.
    m_disposal->Empty();
  } else {
    StartWorker();
  }
}

void PathFindingManager::Build(const PendingInit& init) {
  {
    MutexLock lock(m_stateLock);
    if (init.number <= m_newestInit) return;
    if (m_newest.Fits(*init.map)) {
      m_newestInit = init.number;
      return;
    }
  }
  NodeTable table(*init.map, m_disposal);
  // The table that this one replaces has never been searched, so it goes at once, once the lock is let go.
  std::optional<NodeTable> replaced;
  const MutexLock lock(m_stateLock);
  if (init.number <= m_newestInit) return;
  m_newestInit = init.number;
  m_newest = table.Nodes();
  replaced = std::exchange(m_built, std::move(table));
}

void PathFindingManager::StartPathFind(GridRef start, GridRef end, Vector3 /*rolePos*/, int rang,
                                       Action finishCallBack) {
  if (!start || !end) throw MissingArgumentError("a path needs a start and an end");
  {
    const MutexLock lock(m_stateLock);
    if (m_IsPathFinding) return;
    m_waiting = Waiting{{std::move(start), {}, {}, rang}, std::move(end)};
    m_waiting->Look();
    m_finished.reset();
  }
  PathFindFinishCallBack = std::move(finishCallBack);
  StartWorker();
}

void PathFindingManager::StartWorker() {
  if (m_AutoPathFindThread) return;
  m_disposal->Open();
  try {
    m_AutoPathFindThread.emplace([this, first = true](const std::stop_token& stop) mutable {
      if (std::exchange(first, false)) Worker::RaisePriority();
      CallBack_PathFindThread(stop);
      m_disposal->Empty();
      return m_pause;
    });
    m_workerRefused = false;
  } catch (...) {
    m_disposal->Close();
    // Once per refusal, and not in every frame that tries again.
    if (!std::exchange(m_workerRefused, true))
      GameLog::LogError("the path finder tries again to start its thread: " + CurrentError().Text());
  }
}

void PathFindingManager::CallBack_PathFindThread(const std::stop_token& stop) {
  m_disposal->Empty();
  MutexLock lock(m_stateLock);
  if (std::optional<PendingInit> init = std::exchange(m_pendingInit, std::nullopt)) {
    lock.Unlock();
    try {
      Build(*init);
    } catch (...) {
      GameLog::LogError(CurrentError().Text());
    }
    lock.Lock();
  }
  std::optional<Waiting> request = std::exchange(m_waiting, std::nullopt);
  // Only a request takes the newest table up: its start may be a node of the table in use, whose links it still needs.
  std::optional<NodeTable> table = request ? std::exchange(m_built, std::nullopt) : std::nullopt;
  const std::uint8_t gridType = mapGridType;
  m_IsPathFinding = request.has_value();
  lock.Unlock();

  // The request's cells are let go before the answer is, so that it holds nothing the game has dropped.
  Searched searched = CheckPathValid(std::move(table), std::move(request), gridType, stop);
  lock.Lock();
  if (std::exchange(m_IsPathFinding, false)) m_finished = std::move(searched.path);
  lock.Unlock();
  // After the answer, so that a log handler that throws cannot lose it.
  if (!searched.error.empty()) GameLog::LogError(searched.error);
}

PathFindingManager::Searched PathFindingManager::CheckPathValid(std::optional<NodeTable> table,
                                                                std::optional<Waiting> request, std::uint8_t gridType,
                                                                const std::stop_token& stop) {
  PathSearch::Found found;
  try {
    const MutexLock searching(m_Lock);
    // The search begins with the start's costs and parent as the last search left them, and the start may be a node of
    // the table that goes next.
    if (request) {
      const GridPos& start = *request->trip.start;
      GridPos& from = request->trip.from;
      from.gCost = start.gCost;
      from.hCost = start.hCost;
      from.fCost = start.fCost;
      from.parent = start.parent;
    }
    // The table before goes here, and the links of its nodes with it.
    if (table) m_table = std::move(*table);
    if (!request) return {};
    const std::shared_ptr<const GameMapInfo> map = PathUtility::CurMapGridInfo();
    if (m_searchBegins) m_searchBegins();
    found = m_search.NewFindPath(map.get(), m_table, request->trip, gridType, stop);
  } catch (...) {
    // The caller logs it once it has let go of the lock, since a log handler may call back in.
    return {{}, CurrentError().Text()};
  }
  return {std::move(found.path), std::string(found.error)};
}

void PathFindingManager::StopPathFind() {
  PathFindFinishCallBack = nullptr;
  const MutexLock lock(m_stateLock);
  m_waiting.reset();
  m_IsPathFinding = false;
  m_finished.reset();
}

void PathFindingManager::OnUpdate(Vector3 /*rolePos*/) {
  if (m_workerRefused) StartWorker();
  MutexLock lock(m_stateLock);
  if (m_waiting) m_waiting->Look();
  auto path = std::exchange(m_finished, std::nullopt);
  lock.Unlock();
  if (!path) return;

  if (!resultPathQueue) resultPathQueue = std::make_shared<PathQueue>();
  resultPathQueue->SetPath(std::move(*path));
  // Forgotten first, since it may ask for the next path.
  std::exchange(PathFindFinishCallBack, nullptr)();
}

void PathFindingManager::OnDestroy() {
  m_AutoPathFindThread.reset();
  m_workerRefused = false;
  m_disposal->Close();
  StopPathFind();
  if (const auto queue = std::exchange(resultPathQueue, nullptr)) queue->Clear();
}

std::uint8_t PathFindingManager::MapGridType() const {
  const MutexLock lock(m_stateLock);
  return mapGridType;
}

void PathFindingManager::SetMapGridType(std::uint8_t gridType) {
  const MutexLock lock(m_stateLock);
  mapGridType = gridType;
}

GridRef PathFindingManager::GetGrid(int index) {
  const MutexLock lock(m_stateLock);
  return m_newest.GetGrid(index);
}

bool PathFindingManager::CalculatePath(const GridRef& startNode, GridRef endNode, std::vector<GridRef>& pathList) {
  const MutexLock lock(m_Lock);
  PathSearch::CalculatePath(startNode, std::move(endNode), pathList);
  return true;
}

}  // namespace quar
