/*
 * Reads and changes scene objects through handles that may be empty or dead, and walks the object
 * tree upwards and downwards. Getters go through Read, which supplies a fallback value, and the
 * rectangle setters go through WriteRect, which reports whether there was a rectangle. Lineage and
 * Subtree return objects in search order, and the component templates in the header take the first
 * match from them, so that order decides which script is found.
 */
#include "text/engine_api_utils.h"

#include <functional>
#include <ranges>

namespace quar {
namespace {

using Object = EngineApiUtils::Object;

/// What `get` reads from the object's node if that is a live `Node`.
template <class Node, class Result>
Result Read(const Object& obj, auto get, Result otherwise) {
  // IsAlive has to come first, because an empty handle has no object to ask for its node. The cast
  // then yields null for a node of another kind, so an object without a rectangle also gets the
  // fallback.
  const auto node = IsAlive(obj) ? std::dynamic_pointer_cast<Node>(obj->Node()) : nullptr;
  // std::invoke accepts pointers to methods and to fields alike, which lets callers pass both
  // Position and localPosition.
  return node ? std::invoke(get, *node) : otherwise;
}

bool WriteRect(const Object& obj, auto write) {
  const auto rect = EngineApiUtils::GetUiRect(obj);
  if (rect) write(*rect);
  return rect != nullptr;
}

}  // namespace

Handle<UiRect> EngineApiUtils::GetUiRect(const Object& go) {
  return IsAlive(go) ? go->GetComponent<UiRect>() : nullptr;
}
Handle<Transform> EngineApiUtils::GetParent(const Object& obj) {
  return IsAlive(obj) ? obj->Node()->Parent() : nullptr;
}

Handle<Transform> EngineApiUtils::GetChild(const Object& obj, int index) {
  return IsAlive(obj) ? obj->Node()->GetChild(index) : nullptr;
}

Vector3 EngineApiUtils::GetPos(const Object& obj) { return Read<Transform>(obj, &Transform::Position, Vector3(0)); }
Vector3 EngineApiUtils::GetLocalPos(const Object& obj) {
  return Read<Transform>(obj, &Transform::localPosition, Vector3(0));
}
Vector3 EngineApiUtils::GetScale(const Object& obj) { return Read<Transform>(obj, &Transform::localScale, Vector3(0)); }
Quaternion EngineApiUtils::GetRotation(const Object& obj) {
  return Read<Transform>(obj, &Transform::Rotation, kNoRotation);
}

Quaternion EngineApiUtils::GetLocalRotation(const Object& obj) {
  return Read<Transform>(obj, &Transform::localRotation, kNoRotation);
}

void EngineApiUtils::SetPos(const Object& obj, float x, float y, float z) {
  if (IsAlive(obj)) obj->Node()->SetPosition({x, y, z});
}

void EngineApiUtils::SetLocalPosition(const Object& obj, float x, float y, float z) {
  if (IsAlive(obj)) obj->Node()->localPosition = {x, y, z};
}

void EngineApiUtils::SetScale(const Object& obj, float x, float y, float z) {
  if (IsAlive(obj)) obj->Node()->localScale = {x, y, z};
}

void EngineApiUtils::SetRotation(const Object& obj, float x, float y, float z, float w) {
  // The parameters end with w but the quaternion is built with w first. No rotation arrives as 0,
  // 0, 0, 1 and is passed on as {1, 0, 0, 0}; keeping the parameter order would set a different
  // rotation.
  if (IsAlive(obj)) obj->Node()->SetRotation({w, x, y, z});
}

void EngineApiUtils::SetLocalRotation(const Object& obj, float x, float y, float z, float w) {
  if (IsAlive(obj)) obj->Node()->localRotation = {w, x, y, z};
}

Vector2 EngineApiUtils::GetAnchorPos(const Object& obj) {
  return Read<UiRect>(obj, &UiRect::AnchoredPosition, Vector2(0));
}
Vector2 EngineApiUtils::GetPivotPos(const Object& obj) { return Read<UiRect>(obj, &UiRect::pivot, Vector2(0)); }
Vector2 EngineApiUtils::GetOffsetMax(const Object& obj) { return Read<UiRect>(obj, &UiRect::OffsetMax, Vector2(0)); }
Vector2 EngineApiUtils::GetOffsetMin(const Object& obj) { return Read<UiRect>(obj, &UiRect::OffsetMin, Vector2(0)); }

bool EngineApiUtils::SetAnchorPos(const Object& obj, float x, float y) {
  return WriteRect(obj, [=](UiRect& rect) { rect.SetAnchoredPosition({x, y}); });
}

bool EngineApiUtils::SetPivotPos(const Object& obj, float x, float y) {
  return WriteRect(obj, [=](UiRect& rect) { rect.pivot = {x, y}; });
}

bool EngineApiUtils::SetOffsetMax(const Object& obj, float x, float y) {
  return WriteRect(obj, [=](UiRect& rect) { rect.SetOffsetMax({x, y}); });
}

bool EngineApiUtils::SetOffsetMin(const Object& obj, float x, float y) {
  return WriteRect(obj, [=](UiRect& rect) { rect.SetOffsetMin({x, y}); });
}

Handle<Transform> EngineApiUtils::Find(const Object& obj, std::string_view path) {
  return IsAlive(obj) && !path.empty() ? obj->Node()->Find(path) : nullptr;
}

Handle<Component> EngineApiUtils::SafeGetComponent(const Object& obj, std::string_view path,
                                                   std::string_view componentType) {
  if (!IsAlive(obj)) return nullptr;
  // Find gives nothing for an empty path, so the object's own node has to be chosen here.
  const auto node = path.empty() ? obj->Node() : Find(obj, path);
  return node ? node->Owner()->GetComponent(componentType) : nullptr;
}

std::vector<Object> EngineApiUtils::Lineage(const Object& obj) {
  std::vector<Object> objects;
  // Starts with the object itself and ends at the root; a dead or empty handle gives an empty
  // list.
  for (auto node = IsAlive(obj) ? obj->Node() : nullptr; node; node = node->Parent()) objects.push_back(node->Owner());
  return objects;
}

std::vector<Object> EngineApiUtils::Subtree(const Object& obj, bool includeInactive) {
  std::vector<Object> objects;
  for (std::vector<Object> pending = {obj}; !pending.empty();) {
    const Object object = std::move(pending.back());
    pending.pop_back();
    // Skipping an object also skips everything below it, since its children are pushed only
    // further down.
    if (!IsAlive(object) || !(includeInactive || object->IsActiveInHierarchy())) continue;
    objects.push_back(object);
    // The stack gives back the last entry first, so children go on in reverse. With children A and
    // B, B is pushed before A; A and all its descendants are then visited before B.
    for (const auto& child : std::views::reverse(object->Node()->Children())) pending.push_back(child->Owner());
  }
  return objects;
}

}  // namespace quar
