#pragma once

#include <mutex>
#include <optional>

#include "core/singleton.h"
#include "map/path_queue.h"
#include "map/path_search.h"
#include "platform/delegate.h"
#include "platform/worker.h"

namespace quar {

/// Runs one `PathSearch` at a time on the current map, on a thread of its own, and hands the result to the main thread.
/// Call it from the main thread, except where said. None of its calls waits for a search, apart from `CalculatePath`.
///
/// It has two locks, which are never held together, and neither is held while a log line is written or a callback
/// runs. The worker holds `m_Lock` while it searches, and `CalculatePath` while it follows links; `m_stateLock` is held
/// only to read or write the fields that it guards, never while a table is built.
class PathFindingManager : public Singleton<PathFindingManager> {
 public:
  static constexpr float MaxVaule = PathSearch::MaxVaule;

  /// The worker sleeps for `pause` after every turn, so a request waits up to that long.
  explicit PathFindingManager(std::chrono::milliseconds pause = std::chrono::milliseconds(300)) : m_pause(pause) {}
  ~PathFindingManager();

  /// Gives a node to every cell of the current map. A search that is running goes on with the table that it has, and
  /// the next one uses the new table; nodes already handed out keep their coordinates. With `useThread` the worker
  /// builds the table before its next search, and without it is built before the call returns. The table makes room
  /// as the map needs it, so `num` changes nothing. A map with more cells than an `int` counts is an `OverflowError`,
  /// from whichever call builds its table; the worker logs it.
  void Init(int num, bool useThread);

  /// Ignored while a search is running; otherwise it replaces a request that has not been answered yet. `rang` is that
  /// of `PathSearch::NewFindPath`, and the role's position has no effect. The worker takes the request up to a pause
  /// later and searches toward `end` as it stands then. Both cells stay the caller's, which leaves them alone from
  /// then until the answer.
  void StartPathFind(GridRef start, GridRef end, Vector3 rolePos, int rang, Action finishCallBack);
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

  /// From any thread. The node of the newest `Init`, which it builds itself when the worker has not yet done so.
  GridRef GetGrid(int index);
  /// From any thread. It follows the links that a search writes, so it waits for a search that is running.
  bool CalculatePath(const GridRef& startNode, GridRef endNode, std::vector<GridRef>& pathList);

 private:
  struct Request {
    GridRef start;
    GridRef end;
    int rang;
  };
  struct PendingInit {
    std::uint64_t ticket;
    std::shared_ptr<const GameMapInfo> map;
  };

  /// Builds the tables of the `Init` calls made so far, unless another thread has already built them, and gives the
  /// newest. Several threads may build at once; the table of the latest `Init` wins.
  PathSearch::Table LatestTable();
  void StartWorker();
  void CallBack_PathFindThread(const std::stop_token& stop);
  /// The path for one request; empty when there is none, and when the search fails, which it logs once it has let go
  /// of `m_Lock`.
  std::vector<GridRef> CheckPathValid(const std::optional<Request>& request, std::uint8_t gridType,
                                      const std::stop_token& stop);

  const std::chrono::milliseconds m_pause;
  Action PathFindFinishCallBack;
  std::shared_ptr<PathQueue> resultPathQueue;

  std::mutex m_Lock;  ///< Guards `m_search`, and so the links between its nodes.
  PathSearch m_search;

  mutable std::mutex m_stateLock;  ///< Guards the rest.
  std::optional<Request> m_waiting;
  bool m_IsPathFinding = false;  ///< A search runs whose result is still wanted.
  std::optional<std::vector<GridRef>> m_finished;
  std::uint8_t mapGridType = Nav;
  /// The `Init` calls that `m_latest` has not taken in yet, oldest first, and how many have been made and taken in.
  std::vector<PendingInit> m_pendingInits;
  std::uint64_t m_initsAsked = 0;
  std::uint64_t m_initsBuilt = 0;
  /// The newest table that has been built.
  PathSearch::Table m_latest = std::make_shared<std::vector<GridPos>>();

  std::optional<Worker> m_AutoPathFindThread;
};

}  // namespace quar
