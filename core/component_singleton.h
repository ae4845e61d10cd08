#pragma once

#include "platform/base/process_wide.h"
#include "platform/engine/engine.h"
#include "platform/engine/scenes.h"

namespace quar {

/// Gives the component type `T` one shared component, which survives scene switches. Main thread only.
template <class T, class Base = Script>
class ComponentSingleton : public Base {
 public:
  /// The `T` that is in the scene, or else a new one on an object of its own. Once the application is quitting nothing
  /// is made any more, so the handle may then be empty or dead.
  static Handle<T> Instance() {
    auto& [instance, quitting] = ProcessWide<Shared>();
    if (quitting || Engine::HasQuit() || IsAlive(instance)) return instance;

    instance = Scenes::FindComponent<T>();
    if (!instance) instance = SceneObject::Create("[ComponentSingleton]" + TypeName(typeid(T)))->AddComponent<T>();
    instance->Owner()->SurviveSceneSwitches();
    return instance;
  }

  void OnQuit() override { ProcessWide<Shared>().applicationIsQuitting = true; }

 private:
  struct Shared {
    Handle<T> _instance;
    bool applicationIsQuitting = false;
  };
};

}  // namespace quar
