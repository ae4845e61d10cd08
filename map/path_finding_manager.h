#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/singleton.h"
#include "map/node_table.h"
#include "map/path_queue.h"
#include "map/path_search.h"
#include "platform/base/mutex.h"
#include "platform/system/delegate.h"
#include "platform/system/worker.h"

namespace quar {

/// Runs one `PathSearch` at a time on the current map, on a thread of its own, and hands the result to the main thread.
/// Call it from the main thread, except where said. None of its calls waits for a search, apart from `CalculatePath`.
///
/// Node tables: `Init` makes a `NodeTable` for the current map, and the worker, which the first request or `Init` with
/// a thread starts, takes the newest table up at the start of the next turn that has a request, so that a path asked
/// for from the goal of the last one still begins with the parent and costs that the last search gave that cell. The
/// table that the worker used before goes then: its nodes lose their links, and its memory goes with the last of them
/// that the game holds. So a game that holds one path keeps at most three tables alive: the one in use, the one before,
/// where that path begins, and a newer one that waits for a request.
///
/// The memory of a table that nobody holds any more is freed by the worker, at the start or the end of its next turn,
/// also when the game lets go of the table's last node on the main thread, or by the next `Init` without a thread,
/// whichever comes first; without a worker, it goes at once.
///
/// When the system refuses a thread, the request or the `Init` stays, the refusal is logged once, and every frame call
/// tries again until the worker starts.
///
/// Locks: the worker holds `m_Lock` while it searches or changes tables, and `CalculatePath` while it follows links;
/// `m_stateLock` guards the rest, and is held only to read or write it. They are never held together, and neither is
/// held while a table is built, a log line is written or a callback runs.
class PathFindingManager : public Singleton<PathFindingManager> {
 public:
  static constexpr float MaxVaule = PathSearch::MaxVaule;

  /// The worker sleeps for `pause` after every turn, so a request waits up to that long.
  explicit PathFindingManager(std::chrono::milliseconds pause = std::chrono::milliseconds(300)) : m_pause(pause) {}
  /// Nodes that the game still holds stay valid, without their links.
  ~PathFindingManager();

  /// Gives a node to every cell of the current map, unless the newest table fits it already: one of the same width
  /// and at least as many rows. With `useThread` the worker builds the table at the start of its next turn, and
  /// without it the table is built before the call returns; the work is that of the map's own cells, and of the newest
  /// `Init` alone. A search that is running goes on with the table that it has. The nodes of a table that has been
  /// replaced keep their cells, but lose their links when the worker takes up the new table, so follow those before. A
  /// table has exactly the map's cells, so `num` changes nothing. A map with more cells than an `int` counts is an
  /// `OverflowError` from `Init` without a thread, and the worker logs it.
  void Init(int num, bool useThread);

  /// Ignored while a search is running; otherwise it replaces a request that has not been answered yet. `rang` is that
  /// of `PathSearch::Request`, and the role's position has no effect. The worker takes the request up to a pause
  /// later. The game may move `start` and `end` meanwhile: the search uses them as they stood at the last
  /// `StartPathFind` or `OnUpdate` before the worker took the request, and the path begins with the object `start`.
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

  /// From any thread. The node of the newest table built: after `Init` with a thread, that of the table before until
  /// the worker has built the new one.
  GridRef GetGrid(int index);
  /// From any thread. It follows the links that a search writes, so it waits for a search that is running.
  bool CalculatePath(const GridRef& startNode, GridRef endNode, std::vector<GridRef>& pathList);

 private:
  /// A request, with the game's own end cell, read again at every frame call while the request waits.
  struct Waiting {
    void Look() {
      trip.from.Set(*trip.start);
      trip.end.Set(*end);
    }
    PathSearch::Request trip;
    GridRef end;
  };
  /// The map of an `Init`, and its number among them all, from 1.
  struct PendingInit {
    std::uint64_t number;
    std::shared_ptr<const GameMapInfo> map;
  };

  /// What a turn's search found, with a line to log once it has been handed over.
  struct Searched {
    std::vector<GridRef> path;
    std::string error;
  };

  /// Builds the table of `init` on the calling thread and makes it the newest, unless a later `Init` has already
  /// been built or the newest table fits the map.
  void Build(const PendingInit& init) EXCLUDES(m_stateLock);
  void StartWorker();
  void CallBack_PathFindThread(const std::stop_token& stop) EXCLUDES(m_stateLock, m_Lock);
  /// Takes up `table` when there is one, and then searches for `request`. The path is empty when there is none, and
  /// when the search fails, which it logs once it has let go of `m_Lock`.
  Searched CheckPathValid(std::optional<NodeTable> table, std::optional<Waiting> request, std::uint8_t gridType,
                          const std::stop_token& stop) EXCLUDES(m_Lock);

  const std::chrono::milliseconds m_pause;
  Action PathFindFinishCallBack;
  std::shared_ptr<PathQueue> resultPathQueue;

  Mutex m_Lock;
  NodeTable m_table GUARDED_BY(m_Lock);  ///< The one that searches use.
  PathSearch m_search GUARDED_BY(m_Lock);

  mutable Mutex m_stateLock;
  std::optional<Waiting> m_waiting GUARDED_BY(m_stateLock);
  bool m_IsPathFinding GUARDED_BY(m_stateLock) = false;  ///< A search runs whose result is still wanted.
  std::optional<std::vector<GridRef>> m_finished GUARDED_BY(m_stateLock);
  std::uint8_t mapGridType GUARDED_BY(m_stateLock) = Nav;
  std::uint64_t m_initsAsked GUARDED_BY(m_stateLock) = 0;
  /// The newest `Init` with a thread, until the worker builds its table.
  std::optional<PendingInit> m_pendingInit GUARDED_BY(m_stateLock);
  /// The newest table, whose `Init` is `m_newestInit`; `m_built` holds it until the worker takes it up.
  NodeTable::View m_newest GUARDED_BY(m_stateLock);
  std::uint64_t m_newestInit GUARDED_BY(m_stateLock) = 0;
  std::optional<NodeTable> m_built GUARDED_BY(m_stateLock);

  const std::shared_ptr<NodeTable::Disposal> m_disposal = std::make_shared<NodeTable::Disposal>();
  std::optional<Worker> m_AutoPathFindThread;
  bool m_workerRefused = false;  ///< The system refused the worker its thread, so the next frame call tries again.

  friend class PathFindingProbe;
  /// Runs on the worker just before a search, with the search's lock held and its table and map taken up. Tests hold a
  /// search there; nothing else sets it.
  std::function<void()> m_searchBegins GUARDED_BY(m_Lock);
};

}  // namespace quar
