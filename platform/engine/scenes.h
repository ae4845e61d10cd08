#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/type_name.h"
#include "platform/engine/scene_object.h"

namespace quar {

/// The current scene and the scenes that can be switched to: those added here and those of the open asset bundles.
/// Main thread only.
class Scenes {
 public:
  /// `build` makes the scene's objects each time the scene is entered.
  static void Add(std::string name, std::function<void()> build);

  /// Lets the scenes of asset bundles name `T`, by its type name without namespace. A code module does this for its
  /// components when it is loaded.
  template <class T>
  static void RegisterComponent() {
    RegisterComponent(TypeName(typeid(T)), [](SceneObject& object) { object.AddComponent<T>(); });
  }

  /// Takes effect at the end of the frame, so the caller's own object lives through the call. For an unknown name an
  /// error is written to the console and the current scene stays.
  static void SwitchTo(std::string name);

  /// Empty before the first switch.
  static const std::string& Current();

  /// The oldest active object of that name.
  static Handle<SceneObject> FindObject(std::string_view name);

  /// The oldest `T` on an active object.
  template <class T>
  static Handle<T> FindComponent() {
    for (const auto& component : AllComponents()) {
      auto found = std::dynamic_pointer_cast<T>(component);
      if (IsAlive(found) && found->Owner()->IsActiveInHierarchy()) return found;
    }
    return nullptr;
  }

 private:
  friend class Engine;
  friend class SceneObject;

  static void RegisterComponent(std::string typeName, std::function<void(SceneObject&)> add);
  static const std::vector<Handle<Component>>& AllComponents();
  static void Enlist(Handle<Component> component);
  static void RunFrame();
  static void Enter(const std::string& name);
  static void DestroyRoots(bool survivorsToo);
  static void Quit();
};

}  // namespace quar
