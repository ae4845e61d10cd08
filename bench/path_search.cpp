/*
 * Times `PathSearch` against Boost's A* on the same 200 trips over one generated map, and prints
 * how much memory our side takes per cell. The map comes from a fixed seed and is turned into a
 * compressed graph for the peer before timing starts. Both sides must find a path for every trip,
 * though the paths themselves are not compared.
 */
#include "map/path_search.h"

#include <random>

#include <boost/graph/astar_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <fmt/core.h>
#include <malloc.h>

#include "bench/benchmarks.h"
#include "map/math_helper.h"

namespace quar::bench {
namespace {

constexpr int kSide = 512;
// Gives 16 by 16 rooms, centred at 16, 48 and so on up to 496.
constexpr int kRoomPitch = 32;

/// A room of random size in each square of a lattice, and corridors between most neighbouring rooms.
GameMapInfo RoomsAndCorridors(std::mt19937& random) {
  GameMapInfo map;
  map.usWidth = map.usHeight = kSide;
  map.grids.resize(std::size_t{kSide} * kSide);
  // Both ends are inclusive and nothing is clipped, so callers must stay inside the map.
  const auto carve = [&](int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) map.grids[static_cast<std::size_t>(map.GetIndex(x, y))].flag = Nav;
    }
  };
  // At most 14 cells from a centre keeps rooms within 2 to 510, clear of the map's edge, and
  // leaves at least three cells of wall between neighbours (30 to 34).
  std::uniform_int_distribution reach(5, 14);
  for (int y = kRoomPitch / 2; y < kSide; y += kRoomPitch) {
    for (int x = kRoomPitch / 2; x < kSide; x += kRoomPitch) {
      const std::array sides = {reach(random), reach(random), reach(random), reach(random)};
      carve(x - sides[0], y - sides[1], x + sides[2], y + sides[3]);
      // The first row and every column are whole, so that each room can be reached.
      if (x > kRoomPitch && (y < kRoomPitch || random() % 3 != 0)) carve(x - kRoomPitch, y - 1, x, y + 1);
      // Joins the centre to that of the room above with a corridor three cells wide, such as from
      // y = 16 to y = 48.
      if (y > kRoomPitch) carve(x - 1, y - kRoomPitch, x + 1, y);
    }
  }
  return map;
}

/// Boost.Graph's A* on a graph of just the passable cells, with all its maps made in advance.
class Peer {
 public:
  // Numbers the passable cells in index order. A blocked cell keeps 0 in `m_vertexOf`, which is
  // also the first passable cell's number, so `VertexAt` may only be asked about passable cells.
  explicit Peer(const GameMapInfo& map) : m_vertexOf(map.grids.size()) {
    for (int index = 0; index < kSide * kSide; ++index) {
      if (!map.Walkable(index, Nav)) continue;
      m_vertexOf[static_cast<std::size_t>(index)] = static_cast<Vertex>(m_cells.size());
      m_cells.push_back({index % kSide, index / kSide});
    }
    std::vector<std::pair<Vertex, Vertex>> edges;
    std::vector<Step> steps;
    // Going through the cells in vertex order yields the edges grouped by source, which
    // `edges_are_sorted` relies on.
    for (const auto& [x, y] : m_cells) {
      for (const auto& [dx, dy] : MathHelper::GetAllTowardDelta()) {
        if (!map.Walkable(x + dx, y + dy, Nav)) continue;
        edges.emplace_back(VertexAt(x, y), VertexAt(x + dx, y + dy));
        // The product is zero for a straight step, which costs 10; a diagonal one costs 14.
        steps.push_back({dx * dy == 0 ? 10.0F : 14.0F});
      }
    }
    m_graph =
        Graph(boost::edges_are_sorted, edges.begin(), edges.end(), steps.begin(), static_cast<Vertex>(m_cells.size()));
    // Sized once and reused by every search, so allocating them is not timed; `astar_search`
    // itself resets the values at each call.
    m_parents.resize(m_cells.size());
    m_distances.resize(m_cells.size());
    m_ranks.resize(m_cells.size());
    m_colours.resize(m_cells.size());
  }

  // Counts the cells of the path with both ends, so a trip to its own start gives 1, and 0 means
  // that there is no path.
  std::size_t PathLength(const GridPos& from, const GridPos& to) {
    const Vertex start = VertexAt(from.x, from.y);
    const Vertex goal = VertexAt(to.x, to.y);
    const auto estimate = [&](Vertex vertex) {
      const int dx = std::abs(m_cells[vertex].x - to.x);
      const int dy = std::abs(m_cells[vertex].y - to.y);
      if (dx == 0 || dy == 0) return static_cast<float>(10 * (dx + dy));
      // A diagonal neighbour gets its exact cost of 14 instead of the 14.14 of the formula; an
      // offset of 3 and 4 gives 50.
      return dx == 1 && dy == 1 ? 14 : 10 * std::sqrt(static_cast<float>(dx * dx + dy * dy));
    };
    try {
      boost::astar_search(m_graph, start, estimate,
                          boost::weight_map(get(&Step::cost, m_graph))
                              .predecessor_map(m_parents.data())
                              .distance_map(m_distances.data())
                              .rank_map(m_ranks.data())
                              .color_map(m_colours.data())
                              .visitor(StopAt{{}, goal}));
      // Reached only when the search has exhausted all it can get to without meeting the goal.
      return 0;
    } catch (const Reached&) {
      // The parents lead backwards, so the path is gathered from goal to start.
      std::vector path = {goal};
      while (path.back() != start) path.push_back(m_parents[path.back()]);
      return path.size();
    }
  }

 private:
  using Vertex = std::uint32_t;
  struct Step {
    float cost;
  };
  using Graph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, Step, boost::no_property,
                                                   Vertex, Vertex>;

  struct Reached {};
  struct StopAt : boost::default_astar_visitor {
    void examine_vertex(Vertex vertex, const Graph& /*graph*/) const {
      // An exception is the usual way to stop a Boost search early. The goal is examined when it
      // leaves the queue, by which time its parent is recorded.
      if (vertex == goal) throw Reached();
    }
    Vertex goal;
  };

  Vertex VertexAt(int x, int y) const { return m_vertexOf[static_cast<std::size_t>(x + std::int64_t{y} * kSide)]; }

  std::vector<Vertex> m_vertexOf;
  // The inverse of `m_vertexOf`: a vertex's position on the map, with the delta type serving as a
  // plain pair of coordinates.
  std::vector<TowardDelta> m_cells;
  Graph m_graph;
  std::vector<Vertex> m_parents;
  std::vector<float> m_distances;
  std::vector<float> m_ranks;
  std::vector<boost::default_color_type> m_colours;
};

/// Bytes that the allocator has handed out and not taken back.
std::size_t BytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  // Large blocks are mapped separately and counted only in `hblkhd`; without it big tables could
  // go unseen.
  return info.uordblks + info.hblkhd;
}

}  // namespace

double PathSearchRatio(const std::string& /*scratch*/) {
  std::mt19937 random(1);
  const GameMapInfo map = RoomsAndCorridors(random);
  const auto anyPassableCell = [&] {
    GridPos cell;
    // Draws until a cell is passable. Rooms measure at least 11 by 11, so 30,976 or more of the
    // 262,144 cells qualify, better than one draw in nine.
    while (!map.Walkable(cell.x, cell.y, Nav))
      map.GetGridXY(static_cast<int>(random() % map.grids.size()), cell.x, cell.y);
    return cell;
  };
  std::vector<std::pair<GridPos, GridPos>> trips(200);
  for (auto& trip : trips) trip = {anyPassableCell(), anyPassableCell()};

  const auto request = [](const GridPos& from, const GridPos& to) {
    return PathSearch::Request{std::make_shared<GridPos>(from), from, to};
  };
  const std::size_t before = BytesInUse();
  NodeTable nodes(map);
  const std::size_t table = BytesInUse() - before;
  PathSearch search;
  // An untimed first search makes `search` allocate its data, so that the next memory reading
  // includes it. The peer is built only after that reading, or its graph would be counted as ours.
  search.NewFindPath(&map, nodes, request(trips[0].first, trips[0].second), Nav);
  const auto perCell = [&](std::size_t bytes) {
    return static_cast<double>(bytes) / static_cast<double>(map.grids.size());
  };
  fmt::print(stderr, "  a cell takes {:.1f} bytes of node table and {:.1f} of search data\n", perCell(table),
             perCell(BytesInUse() - before - table));
  const auto ours = [&] {
    for (const auto& [from, to] : trips) {
      Require(!search.NewFindPath(&map, nodes, request(from, to), Nav).path.empty(), "no path");
    }
  };
  Peer peer(map);
  const auto theirs = [&] {
    for (const auto& [from, to] : trips) Require(peer.PathLength(from, to) > 0, "no path for the peer");
  };
  return Ratio(9, ours, theirs);
}

}  // namespace quar::bench
