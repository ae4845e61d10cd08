/*
 * Answers look-ups by name or type with a linear scan of the objects in `res`. The `LoadAsset`
 * forms all go through `Find` and differ in their filter and in whether a destroyed scene object
 * counts as a prefab.
 */
#include "assets/simulate_asset_bundle.h"

#include "platform/engine/scene_object.h"
#include "platform/text/string_tools.h"
#include "platform/text/unicode.h"

namespace quar {
namespace {

// An object of a derived class does not match, whereas the template look-ups, which use
// `dynamic_cast`, accept it.
auto IsExactly(const std::type_info& type) {
  return [&type](const EngineObject& object) { return typeid(object) == type; };
}

}  // namespace

SimulateAssetBundle::Objects SimulateAssetBundle::LoadAllAssets(const std::type_info& type) const {
  Objects found = res.value_or(Objects());
  std::erase_if(found, [&](const auto& object) { return !object || !IsExactly(type)(*object); });
  return found;
}

Handle<EngineObject> SimulateAssetBundle::LoadAsset(std::string_view name) const {
  return Find(name, [](const EngineObject&) { return true; }, false);
}

Handle<EngineObject> SimulateAssetBundle::LoadAsset(std::string_view name, const std::type_info& type) const {
  return Find(name, IsExactly(type), true);
}

Handle<EngineObject> SimulateAssetBundle::Find(std::string_view name, const Filter& accepts,
                                               bool deadPrefabsToo) const {
  if (!res) return nullptr;
  const auto parts = SplitAt(name, ".");
  const auto first = [&, &objects = *res](const Filter& filter) -> Handle<EngineObject> {
    for (const auto& object : objects) {
      if (object && filter(*object) && LowerCase(object->Name()) == parts[0]) return object;
    }
    return nullptr;
  };

  // This pass ignores `accepts`. `LoadAsset<T>` casts afterwards, so a scene object that is no `T`
  // makes it return null, even if a `T` of that name exists.
  if (parts.size() > 1 && parts[1] == "prefab") {
    auto prefab = first([=](const EngineObject& object) {
      return typeid(object) == typeid(SceneObject) && (deadPrefabsToo || !object.IsDestroyed());
    });
    if (prefab) return prefab;
  }
  return first(accepts);
}

}  // namespace quar
