#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "map/game_map_info.h"
#include "map/grid_pos.h"
#include "platform/base/mutex.h"

namespace quar {

/// The search nodes of one map: a `GridPos` for each cell, the node of cell index i at slot i, which keeps the
/// coordinates of its cell for good. A map of another width, or with more rows, needs a table of its own.
///
/// The nodes' memory is shared with every node handed out, so a node stays valid while anybody holds it, also after
/// the table is gone. The links that a search writes into `parent` hold what they point at too, which makes a table
/// that has been searched hold itself. The table undoes that when it goes: destroying it, or assigning another one to
/// it, empties the links of all its nodes, and its memory then goes with the last node held outside. Nodes still held
/// keep their cells and costs.
///
/// Who frees that memory is up to a `Disposal` that the table is given: the one that lets go last does, unless the
/// disposal is open, and then whoever empties it next.
///
/// A table belongs to one thread at a time. Its `View` may be copied to and read on any thread.
class NodeTable {
  struct Storage {
    int columns = 0;
    int rows = 0;
    std::vector<GridPos> nodes;
  };

 public:
  /// The nodes, without the power to change them: enough to hand one out or to tell whether a map fits.
  class View {
   public:
    /// Empty for an index that has no node.
    GridRef GetGrid(int index) const;
    /// Whether its first nodes are the cells of `map`: it has the same columns and at least as many rows.
    bool Fits(const GameMapInfo& map) const;

   private:
    friend class NodeTable;
    std::shared_ptr<Storage> m_storage;
  };

  /// Where the memory of tables goes once nobody holds any of their nodes. While it is closed, the thread that lets go
  /// last frees it at once. While it is open, the memory waits for the next `Empty`, so that a thread that must not be
  /// held up, such as one that drops an old path, leaves the work to one that may take it. Any thread may use it.
  class Disposal {
   public:
    /// From now on, memory waits for `Empty`.
    void Open() EXCLUDES(m_lock);
    /// Frees what waits, and from now on memory is freed at once.
    void Close() EXCLUDES(m_lock);
    /// Frees what waits, and what goes meanwhile, such as tables that only those that waited held.
    void Empty() EXCLUDES(m_lock);

   private:
    friend class NodeTable;
    void Take(Storage* storage) noexcept EXCLUDES(m_lock);

    Mutex m_lock;
    bool m_open GUARDED_BY(m_lock) = false;
    std::vector<std::unique_ptr<Storage>> m_waiting GUARDED_BY(m_lock);
  };

  /// No nodes; it fits a map without cells.
  NodeTable() = default;
  /// A node for each cell of `map`. A map with more cells than an `int` counts is an `OverflowError`. Without a
  /// `disposal`, the memory goes at once with the last node held.
  explicit NodeTable(const GameMapInfo& map, std::shared_ptr<Disposal> disposal = nullptr);
  NodeTable(NodeTable&& other) noexcept : m_view(std::exchange(other.m_view, {})) {}
  NodeTable& operator=(NodeTable&& other) noexcept;
  ~NodeTable() { EmptyLinks(); }

  const View& Nodes() const { return m_view; }
  GridRef GetGrid(int index) const { return m_view.GetGrid(index); }
  bool Fits(const GameMapInfo& map) const { return m_view.Fits(map); }

  // For the search, which reaches the nodes by index.
  std::size_t size() const { return m_view.m_storage ? m_view.m_storage->nodes.size() : 0; }
  GridPos* data() { return m_view.m_storage ? m_view.m_storage->nodes.data() : nullptr; }

  /// `node`, one of this table's, held as a node handed out is.
  GridRef Share(GridPos& node) const { return {m_view.m_storage, &node}; }
  /// Makes `from` the parent of `node`, both of them nodes of this table.
  void Link(GridPos& node, GridPos& from) const {
    if (!node.parent.owner_before(m_view.m_storage) && !m_view.m_storage.owner_before(node.parent)) {
      // The old link holds this table already, so moving it saves two atomic operations in a search's innermost loop.
      node.parent = GridRef(std::move(node.parent), &from);
    } else {
      node.parent = Share(from);
    }
  }

 private:
  void EmptyLinks();

  View m_view;
};

}  // namespace quar
