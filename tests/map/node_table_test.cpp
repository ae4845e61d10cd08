/*
 * Checks the table that gives each cell of a map a node, and above all how long its nodes live.
 * The nodes share one block of memory that lasts as long as a reference to one of them, while
 * their parent links are emptied as soon as the table goes. A disposal handed to the table
 * decides, while open, that the block waits there instead of being freed by the last holder.
 */
#include "map/node_table.h"

#include <optional>

#include "tests/map/maps.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

TEST(NodeTable, GivesEachCellOfItsMapANodeAtTheCellsIndex) {
  const auto map = OpenMap(3, 2);
  const NodeTable table(*map);
  EXPECT_EQ(table.size(), 6U);
  EXPECT_EQ(table.GetGrid(4)->ToString(), u"(1,1)");
  EXPECT_EQ(table.GetGrid(4), table.Nodes().GetGrid(4));
  EXPECT_FALSE(table.GetGrid(6) || table.GetGrid(-1) || NodeTable().GetGrid(0));

  // A table fits a map of the same width with no more cells than it has nodes. The width must
  // match because it fixes which cell an index stands for: 4 x 1 has few enough cells, but index 3
  // would be another cell.
  EXPECT_TRUE(table.Fits(*map) && table.Fits(*OpenMap(3, 1)));
  EXPECT_FALSE(table.Fits(*OpenMap(3, 3)) || table.Fits(*OpenMap(2, 2)) || table.Fits(*OpenMap(4, 1)));
  EXPECT_TRUE(NodeTable().Fits(GameMapInfo()));

  GameMapInfo huge;
  // 100000 x 100000 cells are more than an int can count.
  huge.usWidth = huge.usHeight = 100000;
  EXPECT_THROW(NodeTable{huge}, OverflowError);
}

TEST(NodeTable, EmptiesItsLinksWhenItGoesAndFreesItsNodesWithTheLastOneHeld) {
  const auto map = OpenMap(3, 1);
  std::optional<NodeTable> table(std::in_place, *map);
  GridPos* const nodes = table->data();
  // A circle through the table, which holds itself, and a link out of it.
  table->Link(nodes[0], nodes[1]);
  table->Link(nodes[1], nodes[0]);
  table->Link(nodes[1], nodes[2]);
  // The link holds the last strong reference to this node, so it expires once the table empties
  // its links.
  const std::weak_ptr<GridPos> outside = nodes[2].parent = std::make_shared<GridPos>(7, 7);
  const std::weak_ptr<GridPos> watched = table->GetGrid(0);
  GridRef held = table->GetGrid(1);
  // Node 1 was linked to node 0 first and then to node 2, so its parent is (2,0).
  GridRef copied = held->parent;
  ASSERT_EQ(copied->ToString(), u"(2,0)");

  table.reset();
  EXPECT_TRUE(!held->parent && !copied->parent && outside.expired());
  EXPECT_EQ(held->ToString(), u"(1,0)");
  held = nullptr;
  EXPECT_FALSE(watched.expired()) << "a copied link holds the nodes too";
  copied = nullptr;
  EXPECT_TRUE(watched.expired());

  // Assigning another table lets go of the one before in the same way.
  NodeTable replaced(*map);
  replaced.Link(replaced.data()[0], replaced.data()[1]);
  replaced.Link(replaced.data()[1], replaced.data()[0]);
  const std::weak_ptr<GridPos> before = replaced.GetGrid(0);
  replaced = NodeTable(*OpenMap(2, 1));
  EXPECT_TRUE(before.expired());
  EXPECT_EQ(replaced.GetGrid(1)->ToString(), u"(1,0)");
}

TEST(NodeTable, LeavesItsMemoryToWhoeverEmptiesAnOpenDisposal) {
  const auto map = OpenMap(100, 100);
  const std::size_t bytes = std::size_t{100} * 100 * sizeof(GridPos);
  const auto disposal = std::make_shared<NodeTable::Disposal>();
  // What the thread that lets go of the last node frees.
  const auto freedByTheLastHolder = [&] {
    std::optional<NodeTable> table(std::in_place, *map, disposal);
    // Keeps the block alive past the table, so that letting go of this node is what gets measured.
    GridRef held = table->GetGrid(5);
    table.reset();
    return AllocationsOf([&] { held = nullptr; }).freed;
  };
  EXPECT_GE(freedByTheLastHolder(), bytes) << "closed at first";

  disposal->Open();
  // Both blocks now wait in the disposal, and the holder frees next to nothing.
  EXPECT_LT(freedByTheLastHolder(), bytes / 10);
  EXPECT_LT(freedByTheLastHolder(), bytes / 10);
  EXPECT_GE(AllocationsOf([&] { disposal->Empty(); }).freed, 2 * bytes) << "both at once";
  // A second emptying finds nothing left.
  EXPECT_LT(AllocationsOf([&] { disposal->Empty(); }).freed, bytes / 10);

  EXPECT_LT(freedByTheLastHolder(), bytes / 10);
  EXPECT_GE(AllocationsOf([&] { disposal->Close(); }).freed, bytes) << "closing frees what waits";
  EXPECT_GE(freedByTheLastHolder(), bytes);
}

}  // namespace
}  // namespace quar::test
