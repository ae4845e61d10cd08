#pragma once

#include <mutex>
#include <optional>

#include "core/locked_queue.h"
#include "core/singleton.h"
#include "map/path_queue.h"
#include "map/path_search.h"
#include "platform/delegate.h"
#include "platform/worker.h"

namespace quar {

/// Runs one `PathSearch` at a time on the current map, on a thread of its own, and hands the result to the main thread.
/// Call it from the main thread, except where said.
class PathFindingManager : public Singleton<PathFindingManager> {
 public:
  static constexpr float MaxVaule = PathSearch::MaxVaule;

  /// The worker sleeps for `pause` after every turn, so a request waits up to that long.
  explicit PathFindingManager(std::chrono::milliseconds pause = std::chrono::milliseconds(300)) : m_pause(pause) {}
  ~PathFindingManager() { OnDestroy(); }

  /// Builds the node table for the current map, with room for at least `num` cells. With `useThread` it returns at
  /// once, and whatever needs the table waits for it; without, it first waits for a search that is running.
  void Init(int num, bool useThread);

  /// Ignored while a search is running; otherwise it replaces a request that has not been answered yet. Leave `start`
  /// alone until the answer. `rang` is that of `PathSearch::NewFindPath`, and the role's position has no effect.
  void StartPathFind(GridRef start, const GridRef& end, Vector3 rolePos, int rang, Action finishCallBack);
  /// Nobody is called back for the request, and the next one is taken even while the old search still runs.
  void StopPathFind();

  /// Call it once a frame. When a search has ended, it fills the result queue and calls the requester back, also when
  /// there is no path.
  void OnUpdate(Vector3 rolePos = Vector3(0));

  /// Interrupts a search, ends the worker and forgets the result queue. A later request starts a new worker.
  void OnDestroy();

  /// Start first, and without cells when there is no path. The next answer refills the same queue; before the first
  /// there is none.
  const std::shared_ptr<PathQueue>& ResultPathQueue() const { return resultPathQueue; }

  std::uint8_t MapGridType() const;
  void SetMapGridType(std::uint8_t gridType);

  // From any thread. They wait for a search that is running.
  GridRef GetGrid(int index);
  bool CalculatePath(const GridRef& startNode, GridRef endNode, std::vector<GridRef>& pathList);

 private:
  struct Request {
    GridRef start;
    GridPos end;
    int rang;
  };

  std::unique_lock<std::mutex> LockSearch();
  /// Call it holding `m_searchLock`.
  void BuildPendingTables();
  void CallBack_PathFindThread(const std::stop_token& stop);
  /// The path for one request; empty when there is none, and when the search fails, which it logs.
  std::vector<GridRef> CheckPathValid(const Request& request, std::uint8_t gridType, const std::stop_token& stop);

  const std::chrono::milliseconds m_pause;
  Action PathFindFinishCallBack;
  std::shared_ptr<PathQueue> resultPathQueue;

  std::mutex m_searchLock;  ///< Guards `m_search`, and is held for a whole search.
  PathSearch m_search;
  LockedQueue<std::pair<int, std::shared_ptr<const GameMapInfo>>> m_pendingInits;

  mutable std::mutex m_Lock;  ///< Guards these four, and is never held for long.
  std::optional<Request> m_waiting;
  bool m_IsPathFinding = false;  ///< A search runs whose result is still wanted.
  std::optional<std::vector<GridRef>> m_finished;
  std::uint8_t mapGridType = Nav;

  std::optional<Worker> m_initThread;
  std::optional<Worker> m_AutoPathFindThread;
};

}  // namespace quar
