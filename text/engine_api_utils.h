#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/hot_fix_markers.h"
#include "platform/engine/scene_object.h"

namespace quar {

/// Reads and moves scene objects with plain floats, without first asking whether they still exist. For an empty or
/// dead handle the getters give zero, no rotation or nothing, and the setters do nothing. Main thread only.
class EngineApiUtils {
 public:
  static constexpr HotFixClsAttribute kHotFix{426};
  using Object = Handle<SceneObject>;
  template <class T>
  using OptionalHandles = std::optional<std::vector<Handle<T>>>;

  static Handle<UiRect> GetUiRect(const Object& go);
  static Handle<Transform> GetParent(const Object& obj);
  /// An index outside the children of a live object is an `OutOfRangeError`.
  static Handle<Transform> GetChild(const Object& obj, int index);

  static Vector3 GetPos(const Object& obj);
  static Vector3 GetLocalPos(const Object& obj);
  static Vector3 GetScale(const Object& obj);
  static Quaternion GetRotation(const Object& obj);
  static Quaternion GetLocalRotation(const Object& obj);
  static void SetPos(const Object& obj, float x, float y, float z);
  static void SetLocalPosition(const Object& obj, float x, float y, float z);
  static void SetScale(const Object& obj, float x, float y, float z);
  static void SetRotation(const Object& obj, float x, float y, float z, float w);
  static void SetLocalRotation(const Object& obj, float x, float y, float z, float w);

  // An object without a UI rectangle counts as dead here. The setters say whether there was one.
  static Vector2 GetAnchorPos(const Object& obj);
  static Vector2 GetPivotPos(const Object& obj);
  static Vector2 GetOffsetMax(const Object& obj);
  static Vector2 GetOffsetMin(const Object& obj);
  static bool SetAnchorPos(const Object& obj, float x, float y);
  static bool SetPivotPos(const Object& obj, float x, float y);
  static bool SetOffsetMax(const Object& obj, float x, float y);
  static bool SetOffsetMin(const Object& obj, float x, float y);

  /// An empty path finds nothing.
  static Handle<Transform> Find(const Object& obj, std::string_view path);
  /// By type name, on the descendant at `path` or, when that is empty, on the object itself.
  static Handle<Component> SafeGetComponent(const Object& obj, std::string_view path, std::string_view componentType);

  // These search the object itself first, and find only scripts: none for a `T` that is one of the engine's own kinds.
  template <class T>
  static OptionalHandles<T> GetParentComponents(const Object& obj) {
    return ScriptsOn<T>(obj, Lineage(obj));
  }
  template <class T>
  static Handle<T> GetParentComponent(const Object& obj) {
    return First(GetParentComponents<T>(obj));
  }
  /// Depth first.
  template <class T>
  static OptionalHandles<T> GetChildrenComponents(const Object& obj, bool includeInactive) {
    return ScriptsOn<T>(obj, Subtree(obj, includeInactive));
  }
  template <class T>
  static Handle<T> GetChildrenComponent(const Object& obj, bool includeInactive) {
    return First(GetChildrenComponents<T>(obj, includeInactive));
  }

 private:
  static std::vector<Object> Lineage(const Object& obj);
  static std::vector<Object> Subtree(const Object& obj, bool includeInactive);

  template <class T>
  static OptionalHandles<T> ScriptsOn(const Object& start, const std::vector<Object>& objects) {
    if (!IsAlive(start) || !std::derived_from<T, Script>) return std::nullopt;
    std::vector<Handle<T>> found;
    for (const Object& object : objects) {
      for (const auto& component : object->Components()) {
        if (auto script = std::dynamic_pointer_cast<T>(component)) found.push_back(std::move(script));
      }
    }
    return found;
  }

  template <class T>
  static Handle<T> First(const OptionalHandles<T>& found) {
    return found && !found->empty() ? found->front() : nullptr;
  }
};

}  // namespace quar
