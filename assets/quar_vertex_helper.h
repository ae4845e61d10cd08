#pragma once

#include <array>
#include <map>

#include "assets/draw_sprite_info.h"
#include "core/pool.h"
#include "platform/engine/material.h"
#include "platform/engine/mesh.h"

namespace quar {

/// Builds one mesh, drawn with one material, from sprites of up to eight textures. Each texture gets a slot in the
/// order in which it is met; a vertex has its coordinate in the UV channel of its slot and (0, 0) in the others. Main
/// thread only.
class QuarVertexHelper {
 public:
  static constexpr int sMaxTexNum = 8;
  static constexpr float pixelsPerUnit = 100;
  static constexpr std::array<const char*, sMaxTexNum> sTextureNames = {
      "_MainTex", "_SecondTex", "_ThirdTex", "_FourthTex", "_FifthTex", "_SixthTex", "_SeventhTex", "_EighthTex"};
  static constexpr Vector4 s_DefaultTangent{1, 0, 0, -1};
  static constexpr Vector3 s_DefaultNormal{0, 0, -1};

  QuarVertexHelper() = default;
  QuarVertexHelper(const QuarVertexHelper&) = delete;
  QuarVertexHelper& operator=(const QuarVertexHelper&) = delete;

  /// Queues each record that is there, at (0, 0).
  void PushSprite(const std::vector<DrawSpriteInfo::SpriteInfo>& args);
  void PushSpriteInfo(std::shared_ptr<DrawSpriteInfo> info) { sprites.push_back(std::move(info)); }
  void AddTriangle(int idx0, int idx1, int idx2);

  /// Replaces the mesh and the material's eight textures, and leaves the builder empty; without a live mesh it does
  /// nothing. A ninth texture is an `InvalidOperationError`, 65000 vertices or more an `ArgumentError`, and a record
  /// without a texture is a `MissingArgumentError`. After any of these, `Clear` the builder.
  void FillMesh(const Handle<Mesh>& mesh, Material& material);

  /// With `spritePool`, the queued records go back to their pool.
  void Clear(bool spritePool);
  /// Gives the lists and the queued records back. The builder can be used again.
  void Dispose();

  int currentVertCount() const { return Positions ? static_cast<int>(Positions->size()) : 0; }
  int currentIndexCount() const { return Indices ? static_cast<int>(Indices->size()) : 0; }

  // The lists are there while `ListsInitalized`. Colours, normals and tangents never reach the mesh.
  ListPool<Vector3>::List Positions;
  ListPool<Color32>::List Colors;
  std::array<ListPool<Vector2>::List, sMaxTexNum> uvs;
  ListPool<Vector3>::List Normals;
  ListPool<Vector4>::List Tangents;
  ListPool<int>::List Indices;
  std::map<Handle<Texture>, int> textureMap;  ///< To its slot.
  std::vector<std::shared_ptr<DrawSpriteInfo>> sprites;
  int texIndex = 0;  ///< The next free slot.
  bool ListsInitalized = false;
  int index = 0;  ///< The first vertex of the next quad.

 protected:
  void InitializeListIfRequired();

  // A sprite whose texture is destroyed adds nothing. A live texture must have its slot.
  void AddMultiTexSprite(const DrawSpriteInfo& info);
  /// `uv` lists the upper left, upper right, lower left and lower right corners.
  void AddMultiTexSprite(float posx, float posy, const Handle<Sprite>& spr, const std::array<Vector2, 4>& uv);
  void AddMultiTexVert(int TextureIndex, Vector3 position, Vector2 uv);

 private:
  void ForEachList(auto visit);
  void AssignSlots();
  void AddQuad(const Handle<Texture>& texture, Vector2 low, Vector2 high, const std::array<Vector2, 4>& clockwiseUvs);
  void FillMeshInner(Mesh& mesh, Material& material);
};

}  // namespace quar
