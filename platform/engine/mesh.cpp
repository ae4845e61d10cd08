/*
 * Stores a mesh's vertices and checks the coordinates and indices given for them against the
 * current vertex count, before the old ones are replaced.
 */
#include "platform/engine/mesh.h"

#include <algorithm>

#include <glm/common.hpp>

#include "platform/base/errors.h"

namespace quar {

void Mesh::Clear() {
  m_vertices.clear();
  for (auto& channel : m_uvs) channel.clear();
  m_triangles.clear();
  m_bounds = {};
}

void Mesh::SetUvs(int channel, std::span<const Vector2> uvs) {
  if (uvs.size() != m_vertices.size()) throw ArgumentError("a mesh needs one texture coordinate per vertex");
  Slice(m_uvs, channel, 1).front().assign(uvs.begin(), uvs.end());
}

void Mesh::SetTriangles(std::span<const int> indices) {
  const auto isVertex = [this](int index) { return index >= 0 && index < std::ssize(m_vertices); };
  if (indices.size() % 3 != 0 || !std::ranges::all_of(indices, isVertex)) {
    throw ArgumentError("the indices are not triangles of this mesh's vertices");
  }
  m_triangles.assign(indices.begin(), indices.end());
}

void Mesh::RecalculateBounds() {
  // Starts from a real vertex, since a zero box would pull in the origin: a lone vertex at (5, 5,
  // 5) gives that point as both corners. Changed vertices need a new call.
  m_bounds = m_vertices.empty() ? Box() : Box{m_vertices.front(), m_vertices.front()};
  for (const Vector3& vertex : m_vertices) m_bounds = {glm::min(m_bounds.min, vertex), glm::max(m_bounds.max, vertex)};
}

}  // namespace quar
