/*
 * Allocates the nodes of a map as one block and manages how long it lives. Each node handed out
 * shares ownership of the whole block, not of itself alone. When the last reference goes, the
 * block is deleted directly or passes through Disposal::Take, which queues or frees it. Parent
 * links are such references too, so EmptyLinks has to run before a table gives up its view.
 */
#include "map/node_table.h"

#include <algorithm>
#include <utility>

#include "platform/base/errors.h"

namespace quar {

GridRef NodeTable::View::GetGrid(int index) const {
  if (!m_storage || index < 0 || index >= std::ssize(m_storage->nodes)) return nullptr;
  return {m_storage, &m_storage->nodes[static_cast<std::size_t>(index)]};
}

bool NodeTable::View::Fits(const GameMapInfo& map) const {
  const int columns = m_storage ? m_storage->columns : 0;
  const int rows = m_storage ? m_storage->rows : 0;
  // The columns must match exactly because they set the index: cell (3, 2) is node 23 with 10
  // columns but 25 with 11. Extra rows only add nodes at the end.
  return columns == std::max(map.Columns(), 0) && rows >= std::max(map.Rows(), 0);
}

void NodeTable::Disposal::Open() {
  const MutexLock lock(m_lock);
  m_open = true;
}

void NodeTable::Disposal::Close() {
  {
    const MutexLock lock(m_lock);
    m_open = false;
  }
  // Called once the flag is down, so that tables let go meanwhile are freed and not queued, and
  // outside the lock, which Empty takes itself.
  Empty();
}

void NodeTable::Disposal::Empty() {
  for (;;) {
    std::vector<std::unique_ptr<Storage>> waiting;
    {
      const MutexLock lock(m_lock);
      waiting.swap(m_waiting);
    }
    // Freed without the lock, since the nodes may hold other tables, which then come back here.
    if (waiting.empty()) return;
  }
}

void NodeTable::Disposal::Take(Storage* storage) noexcept {
  // Owned before anything can throw: if the disposal is closed or push_back fails, `owned` still
  // has the memory and frees it on return, after the lock is released.
  std::unique_ptr<Storage> owned(storage);
  try {
    const MutexLock lock(m_lock);
    if (m_open) m_waiting.push_back(std::move(owned));
    // NOLINTNEXTLINE(bugprone-empty-catch): without room to wait, it goes at once.
  } catch (...) {
  }
}

NodeTable::NodeTable(const GameMapInfo& map, std::shared_ptr<Disposal> disposal) {
  const int columns = std::max(map.Columns(), 0);
  const int rows = std::max(map.Rows(), 0);
  // Multiplied in 64 bits, so that 50000 by 50000 cells gives 2500000000 and is refused, where an
  // int would overflow.
  const std::int64_t cells = std::int64_t{columns} * rows;
  if (!std::in_range<int>(cells)) throw OverflowError("the map has too many cells");

  auto storage = std::make_unique<Storage>();
  storage->columns = columns;
  storage->rows = rows;
  storage->nodes.reserve(static_cast<std::size_t>(cells));
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) storage->nodes.emplace_back(x, y);
  }
  if (!disposal) {
    m_view.m_storage = std::move(storage);
    return;
  }
  // The deleter holds the disposal, which therefore lives at least as long as the last node held.
  m_view.m_storage = std::shared_ptr<Storage>(
      storage.release(), [disposal = std::move(disposal)](Storage* gone) { disposal->Take(gone); });
}

NodeTable& NodeTable::operator=(NodeTable&& other) noexcept {
  if (this != &other) {
    // The links go while m_view still names the old nodes; afterwards nothing here could reach
    // them to break their cycles.
    EmptyLinks();
    m_view = std::exchange(other.m_view, {});
  }
  return *this;
}

void NodeTable::EmptyLinks() {
  // The table's own reference keeps its memory while the links go, whichever of them held it.
  if (m_view.m_storage) {
    for (GridPos& node : m_view.m_storage->nodes) node.parent = nullptr;
  }
}

}  // namespace quar
