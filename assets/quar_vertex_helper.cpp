/*
 * Turns queued sprites into one mesh of textured quads. `FillMesh` gives each texture a slot,
 * appends four vertices and six indices per sprite to pooled lists, then copies the lists to the
 * mesh and binds the textures. The lists are taken from the pool on first use and kept through
 * `Clear`, which only empties them, until `Dispose` returns them. `index` has to match the number
 * of vertices already added, or the triangles would point into another quad.
 */
#include "assets/quar_vertex_helper.h"

namespace quar {
namespace {

// At four vertices a quad, 16249 quads (64996 vertices) still fit, while 16250 make 65000 and are
// rejected.
constexpr int kMaxVertices = 64999;

template <class T>
void TakeFromPool(std::shared_ptr<std::vector<T>>& list) {
  list = ListPool<T>::Get();
}

template <class T>
void ReturnToPool(std::shared_ptr<std::vector<T>>& list) {
  ListPool<T>::Recycle(std::move(list));
}

}  // namespace

void QuarVertexHelper::ForEachList(auto visit) {
  visit(Positions);
  visit(Colors);
  for (auto& channel : uvs) visit(channel);
  visit(Normals);
  visit(Tangents);
  visit(Indices);
}

void QuarVertexHelper::InitializeListIfRequired() {
  // The flag is set and its old value tested in one step, so the lists are taken once after
  // construction or `Dispose`, and later calls return here.
  if (std::exchange(ListsInitalized, true)) return;
  ForEachList([](auto& list) { TakeFromPool(list); });
  textureMap.clear();
  texIndex = 0;
}

void QuarVertexHelper::Clear(bool spritePool) {
  // Sprites can be queued before any list exists, so the lists are touched only once they are
  // there.
  if (ListsInitalized) ForEachList([](auto& list) { list->clear(); });
  textureMap.clear();
  if (spritePool) DrawSpriteInfo::Push2Pool(sprites);
  sprites.clear();
  index = texIndex = 0;
}

void QuarVertexHelper::Dispose() {
  if (!ListsInitalized) return;
  Clear(true);
  ForEachList([](auto& list) { ReturnToPool(list); });
  ListsInitalized = false;
}

void QuarVertexHelper::PushSprite(const std::vector<DrawSpriteInfo::SpriteInfo>& args) {
  for (const auto& sprite : args) {
    if (sprite) PushSpriteInfo(DrawSpriteInfo::GetDrawSpriteInfo(sprite, 0, 0));
  }
}

void QuarVertexHelper::AddTriangle(int idx0, int idx1, int idx2) {
  InitializeListIfRequired();
  Indices->insert(Indices->end(), {idx0, idx1, idx2});
}

void QuarVertexHelper::FillMesh(const Handle<Mesh>& mesh, Material& material) {
  if (!IsAlive(mesh)) return;
  // Has to come before the slots are assigned: the first call also empties `textureMap`, and made
  // later, from `AddMultiTexVert`, it would wipe them.
  InitializeListIfRequired();
  mesh->Clear();
  AssignSlots();  // All of them first, so that every vertex gets an entry in every channel.
  for (const auto& info : sprites) AddMultiTexSprite(*info);
  FillMeshInner(*mesh, material);
}

void QuarVertexHelper::AssignSlots() {
  for (const auto& info : sprites) {
    if (!info || !info->spr || !info->spr->texture) throw MissingArgumentError("a queued sprite has no texture");
    if (textureMap.contains(info->spr->texture)) continue;
    if (texIndex >= sMaxTexNum) throw InvalidOperationError("超出图集个数上限");
    textureMap[info->spr->texture] = texIndex++;
  }
}

void QuarVertexHelper::AddMultiTexSprite(const DrawSpriteInfo& info) {
  if (!info.spr || !IsAlive(info.spr->texture)) return;
  const PVR::PVRSpriteInfo& r = *info.spr;
  const Rect area = r.Area();
  const Vector2 size(area.width, area.height);

  // The pivot is a fraction, so it is scaled by the size. With `posx` 100, a width of 200 and
  // `pivotx` 0.5 the corner is at 0; `offsetx` 10 then puts `low.x` at 0.1 units. With `scalex` 2,
  // `high.x` is 200 / 100 * 2 + 0.1 = 4.1. Scaling thus grows the quad from its lower left corner,
  // not from its pivot.
  const Vector2 corner = Vector2(info.posx, info.posy) + (0.0F - Vector2(r.pivotx, r.pivoty)) * size;
  const Vector2 low = (Vector2(r.offsetx, r.offsety) + corner) / pixelsPerUnit;
  const Vector2 high = size / pixelsPerUnit * Vector2(r.scalex, r.scaley) + low;

  const Vector2 textureSize(r.texture->Layout().width, r.texture->Layout().height);
  // Pixels become fractions of the texture: x 64 and width 32 in a texture 256 wide give 0.25 to
  // 0.375.
  const Vector2 uvLow = Vector2(area.x, area.y) / textureSize;
  const Vector2 uvHigh = (Vector2(area.x, area.y) + size) / textureSize;
  AddQuad(r.texture, low, high, {uvLow, {uvLow.x, uvHigh.y}, uvHigh, {uvHigh.x, uvLow.y}});
}

void QuarVertexHelper::AddMultiTexSprite(float posx, float posy, const Handle<Sprite>& spr,
                                         const std::array<Vector2, 4>& uv) {
  if (!IsAlive(spr) || !IsAlive(spr->texture)) return;
  // Here the pivot is subtracted as it is, in pixels. A pivot of 50, `posx` 150 and a width of 200
  // give x from 1 to 3 units.
  const Vector2 low = (0.0F - spr->pivot + Vector2(posx, posy)) / pixelsPerUnit;
  const Vector2 high = Vector2(spr->rect.width, spr->rect.height) / pixelsPerUnit + low;
  AddQuad(spr->texture, low, high, {uv[2], uv[0], uv[1], uv[3]});
}

void QuarVertexHelper::AddQuad(const Handle<Texture>& texture, Vector2 low, Vector2 high,
                               const std::array<Vector2, 4>& clockwiseUvs) {
  const auto entry = textureMap.find(texture);
  if (entry == textureMap.end()) throw ArgumentError("the sprite's texture has no slot");
  const int slot = entry->second;
  // Clockwise from the lower left corner; the texture coordinates have to come in the same order.
  AddMultiTexVert(slot, {low.x, low.y, 0}, clockwiseUvs[0]);
  AddMultiTexVert(slot, {low.x, high.y, 0}, clockwiseUvs[1]);
  AddMultiTexVert(slot, {high.x, high.y, 0}, clockwiseUvs[2]);
  AddMultiTexVert(slot, {high.x, low.y, 0}, clockwiseUvs[3]);
  // Both triangles share the diagonal from the first to the third vertex. For the second quad,
  // `index` is 4 and they are 4, 5, 6 and 6, 7, 4.
  AddTriangle(index, index + 1, index + 2);
  AddTriangle(index + 2, index + 3, index);
  index += 4;
}

void QuarVertexHelper::AddMultiTexVert(int TextureIndex, Vector3 position, Vector2 uv) {
  InitializeListIfRequired();
  Positions->push_back(position);
  for (int channel = 0; const auto& list : uvs) {
    // Keeps the channels in use as long as `Positions`. With three textures and slot 1, channels 0
    // and 2 get (0, 0), channel 1 gets `uv`, and channels 3 to 7 get nothing.
    if (channel <= TextureIndex || channel < std::ssize(textureMap)) {
      list->push_back(channel == TextureIndex ? uv : Vector2(0));
    }
    ++channel;
  }
}

void QuarVertexHelper::FillMeshInner(Mesh& mesh, Material& material) {
  // `FillMesh` has already cleared the mesh, so this error leaves it empty, with the material
  // untouched.
  if (currentVertCount() > kMaxVertices) throw ArgumentError("Mesh can not have more than 65000 vertices");

  std::array<Handle<Texture>, sMaxTexNum> textures;
  for (const auto& [texture, slot] : textureMap) Slice(textures, slot, 1).front() = texture;
  // Runs over all eight slots, so those without a texture are set to an empty handle and keep
  // nothing from an earlier fill.
  for (std::size_t slot = 0; slot < textures.size(); ++slot) material.SetTexture(sTextureNames[slot], textures[slot]);

  mesh.SetVertices(*Positions);
  for (int channel = 0; const auto& list : Slice(uvs, 0, std::ssize(textureMap))) mesh.SetUvs(channel++, *list);
  mesh.SetTriangles(*Indices);
  mesh.RecalculateBounds();
  Clear(false);
}

}  // namespace quar
