#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/engine/engine_object.h"

namespace quar {

/// Stands in for an asset bundle, over objects that are already in memory. Main thread only.
///
/// A look-up compares the part of `name` before its first "." with the objects' names in lower case, so ask in lower
/// case; the first match wins. A name such as "hero.prefab" prefers a scene object, even one of the wrong type.
class SimulateAssetBundle {
 public:
  using Objects = std::vector<Handle<EngineObject>>;

  explicit SimulateAssetBundle(Objects reses) : res(std::move(reses)) {}
  /// No look-up finds the object of such a bundle: read `asset`.
  explicit SimulateAssetBundle(Handle<EngineObject> obj) : asset(std::move(obj)) {}

  const std::optional<Objects>& LoadAllAssets() const { return res; }
  /// Those of exactly that type.
  Objects LoadAllAssets(const std::type_info& type) const;

  template <class T>
  std::vector<Handle<T>> LoadAllAssets() const {
    std::vector<Handle<T>> found;
    for (const auto& object : res.value_or(Objects())) {
      if (auto typed = std::dynamic_pointer_cast<T>(object)) found.push_back(std::move(typed));
    }
    return found;
  }

  Handle<EngineObject> LoadAsset(std::string_view name) const;
  /// One of exactly that type.
  Handle<EngineObject> LoadAsset(std::string_view name, const std::type_info& type) const;

  template <class T>
  Handle<T> LoadAsset(std::string_view name) const {
    const auto isT = [](const EngineObject& object) { return dynamic_cast<const T*>(&object) != nullptr; };
    return std::dynamic_pointer_cast<T>(Find(name, isT, true));
  }

  std::optional<Objects> res;
  Handle<EngineObject> asset;

 private:
  using Filter = std::function<bool(const EngineObject&)>;
  Handle<EngineObject> Find(std::string_view name, const Filter& accepts, bool deadPrefabsToo) const;
};

}  // namespace quar
