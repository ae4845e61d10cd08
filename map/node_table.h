#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "map/game_map_info.h"
#include "map/grid_pos.h"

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
/// A table belongs to one thread at a time. Its `View` may be copied to and read on any thread.
class NodeTable {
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
    struct Storage {
      int columns = 0;
      int rows = 0;
      std::vector<GridPos> nodes;
    };
    std::shared_ptr<Storage> m_storage;
  };

  /// No nodes; it fits a map without cells.
  NodeTable() = default;
  /// A node for each cell of `map`. A map with more cells than an `int` counts is an `OverflowError`.
  explicit NodeTable(const GameMapInfo& map);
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
