/*
 * Checks the cell grid of a map, the conversions between world positions and cells, the costs that
 * a cell carries and the queue that hands out a path. The conversions go through the current map
 * that PathUtility holds, so their test first expects them to throw and then sets one. After a
 * change of world size or origin, it calls InitBaseInfo before converting again.
 */
#include "map/path_queue.h"
#include "map/path_utility.h"
#include "tests/map/maps.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

TEST(Grid, TestsCellsByMaskAndBounds) {
  const auto map = OpenMap(10, 3);
  map->grids[9].flag = 0x1E;
  // Drops index 29, so (9,2) lies within the columns and rows but has no cell.
  map->grids.pop_back();
  EXPECT_TRUE(map->Check(9, 0, Move) && map->Check(9, 0, Nav | Move));
  // Column 10 of row 0 would be index 10, and column -1 of row 1 index 9. Both cells exist, so the
  // column itself has to be checked.
  EXPECT_FALSE(map->Check(9, 0, Nav | 4) || map->Check(10, 0, Nav) || map->Check(-1, 1, Nav) || map->Check(9, 2, Nav));
  EXPECT_FALSE(map->Check(-1, Nav) || map->Check(29, Nav) || map->Check(0, UnReach));
  EXPECT_EQ(map->GetSubMapID(9, 0), 1);
  EXPECT_EQ(map->GetSubMapID(-1, 1), 0);
  EXPECT_EQ(map->GetIndex(-1, 0), -1);

  struct Editable : GameMapInfo {
    using GameMapInfo::SetGridType;
  } edited;
  edited.usWidth = edited.usHeight = 2;
  edited.grids = {{Nav}, {Move}, {UnReach}};
  // Setting a type adds its bits, so Move becomes Nav | Move, and UnReach leaves the Nav of (0,0)
  // as it was. Cell (1,1) would be index 3 of three cells and is ignored.
  for (const auto& [x, y] : {std::pair(1, 0), {0, 1}, {1, 1}}) edited.SetGridType(x, y, Nav);
  edited.SetGridType(0, 0, UnReach);
  EXPECT_THAT(edited.grids,
              ElementsAre(testing::Field(&MapGridInfo::flag, Nav), testing::Field(&MapGridInfo::flag, Nav | Move),
                          testing::Field(&MapGridInfo::flag, Nav)));

  int x = 0;
  int y = 0;
  map->GetGridXY(23, x, y);
  EXPECT_EQ(std::pair(x, y), std::pair(3, 2));
  GameMapInfo().GetGridXY(23, x, y);
  EXPECT_EQ(std::pair(x, y), std::pair(23, 0));
}

TEST(Grid, ConvertsToTheNearestCellInsideAndBack) {
  EXPECT_THROW(GridPos(Vector3(0)), InvalidOperationError);
  EXPECT_THROW(GridPos().ToCenterPos(), InvalidOperationError);
  EXPECT_FALSE(PathUtility::Walkalbe(Vector3(0), Nav) || GridPos().Walkable(Nav));

  PathUtility::SetCurMapGridInfo(std::make_shared<GameMapInfo>());
  for (const Vector3 pos : {Vector3(-1000), Vector3(1000)}) {
    EXPECT_EQ(GridPos(pos).ToString(), u"(0,0)") << "before its sizes are known";
  }

  const auto map = OpenMap(10, 4);
  map->usWorldWidth = 20;
  map->fOriginX = 100;
  map->fOriginY = 50;
  map->InitBaseInfo();
  PathUtility::SetCurMapGridInfo(map);
  // A column is 2 units wide and positions round to the nearest: 100.98 gives 0.49 and column 0,
  // 101 gives 0.5 and column 1. Positions beyond an edge are clamped to it.
  for (const auto& [x, column] :
       {std::pair(100.98F, 0), {101.0F, 1}, {0.0F, 0}, {500.0F, 9}, {NAN, 0}, {1e30F, 9}, {-INFINITY, 0}}) {
    EXPECT_EQ(PathUtility::GetCellIndexX({x, 0, 0}), column) << x;
  }
  EXPECT_EQ(PathUtility::FloatToInt(-2.5F), -2);
  // Column (104.2 - 100) / 2 = 2.1 rounds to 2, and row 51.5 - 50 = 1.5 rounds to 2.
  EXPECT_EQ(GridPos(Vector3(104.2F, 7.5F, 51.5F)).ToCenterPos(), Vector3(104, 10.5F, 52));
  EXPECT_FALSE(PathUtility::Walkalbe(OpenMap(1, 1).get(), {104, 0, 50}, Nav));
}

TEST(Grid, CellsKeepTheirSumOfCostsOnlyThroughChanges) {
  GridPos cell(1, 2);
  cell.SetHCost(5);
  cell.SetGCost(10);
  EXPECT_EQ(cell.GetFCost(), 15);
  // A planted sum shows whether a setter computes it anew.
  cell.fCost = 99;
  cell.SetGCost(10);
  cell.SetHCost(5);
  EXPECT_EQ(cell.GetFCost(), 99) << "an equal cost changes nothing";
  cell.SetHCost(6);
  cell.Set(7, -3);
  EXPECT_EQ(std::tuple(cell.GetFCost(), cell.Distance(GridPos(4, 1)), cell.ToString()), std::tuple(16, 4, u"(7,-3)"));

  GridPos dearer;
  dearer.SetHCost(6);
  dearer.SetGCost(11);
  EXPECT_FALSE(cell.IsNearestNode(dearer)) << "both costs must be lower";
  dearer.SetHCost(7);
  EXPECT_TRUE(cell.IsNearestNode(dearer));
}

struct PathQueues : testing::Test {
  PathQueues() { queue.SetPath({Cell(3), Cell(2), Cell(1)}); }
  static GridRef Cell(int x) { return std::make_shared<GridPos>(x, 0); }
  PathQueue queue;
};

TEST_F(PathQueues, StopAtTheLastCellAndRewindWhenChanged) {
  EXPECT_EQ(queue.Pop()->x, 1);
  // With 2 and 3 left, the third cell falls back to the last one. An index counts from the start
  // of the path, including popped cells.
  EXPECT_EQ(std::tuple(queue.TrySecondPop()->x, queue.TryThirdPop()->x, queue.TryPopByIndex(0)->x),
            std::tuple(3, 3, 1));
  // Neither index exists among three cells, so both calls are ignored and the reading position
  // stays.
  queue.AddPointByIndex(Cell(9), 4);
  queue.RemovePointByIndex(3);
  EXPECT_THAT(queue.ReduceList(), testing::Optional(SizeIs(2)));
  for (const int x : {2, 3, 3}) EXPECT_EQ(queue.Pop()->x, x);
  EXPECT_EQ(queue.Count(), 0);
  EXPECT_FALSE(queue.ReduceList());

  // Appends the path to itself and rewinds, so all 6 cells count again.
  queue.UpdatePath(queue);
  EXPECT_EQ(queue.Count(), 6);
  queue.RemovePointByIndex(1);
  EXPECT_EQ(queue.ToString(), u"(1,0)|(3,0)|(1,0)|(2,0)|(3,0)|");
  queue.Clear();
  EXPECT_EQ(queue.Pop(), GridPos::NULL_GRIDPOS);
}

TEST_F(PathQueues, DropTheCellsThatTheRoleHasPassed) {
  for (const GridRef& ignored : {GridRef(), GridPos::Zero_GRIDPOS, GridPos::NULL_GRIDPOS}) {
    EXPECT_FALSE(queue.ThrowTileAndNeedFind(ignored, 5));
  }
  EXPECT_FALSE(queue.ThrowTileAndNeedFind(Cell(1), -1));
  EXPECT_FALSE(queue.ThrowTileAndNeedFind(Cell(2), 1));
  // Standing on cell 2 has dropped cell 1.
  EXPECT_EQ(queue.Count(), 2);
  EXPECT_TRUE(queue.ThrowTileAndNeedFind(Cell(3), 5));
  EXPECT_EQ(queue.Pop()->x, 3);
  EXPECT_FALSE(queue.ThrowTileAndNeedFind(Cell(3), 5));
}

}  // namespace
}  // namespace quar::test
