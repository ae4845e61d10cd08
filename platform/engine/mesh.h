#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/engine/engine_object.h"
#include "platform/engine/geometry.h"

namespace quar {

/// Triangles with up to eight sets of texture coordinates. Set the vertices first: coordinates and indices that do not
/// fit them are an `ArgumentError`.
class Mesh final : public EngineObject {
 public:
  struct Box {
    Vector3 min{0}, max{0};
  };

  void Clear();

  const std::vector<Vector3>& Vertices() const { return m_vertices; }
  void SetVertices(std::span<const Vector3> vertices) { m_vertices.assign(vertices.begin(), vertices.end()); }

  const std::vector<Vector2>& Uvs(int channel) const { return Slice(m_uvs, channel, 1).front(); }
  void SetUvs(int channel, std::span<const Vector2> uvs);

  const std::vector<int>& Triangles() const { return m_triangles; }
  void SetTriangles(std::span<const int> indices);

  const Box& Bounds() const { return m_bounds; }
  void RecalculateBounds();

 private:
  std::vector<Vector3> m_vertices;
  std::array<std::vector<Vector2>, 8> m_uvs;
  std::vector<int> m_triangles;
  Box m_bounds;
};

}  // namespace quar
