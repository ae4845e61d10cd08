#pragma once

#include <string>

#include "platform/engine/scenes.h"

namespace quar {

/// Marks its scene object to survive scene switches.
class KeepAcrossScenes : public Script {
 protected:
  void OnCreate() override { Owner()->SurviveSceneSwitches(); }
};

/// `cached` if it is alive; otherwise the `Host` on the object named `name`, making whichever of the two is missing.
/// Only an object made here is marked to survive scene switches.
template <class Host>
Handle<Host> FindOrMakeHost(Handle<Host>& cached, const std::string& name) {
  if (IsAlive(cached)) return cached;
  Handle<SceneObject> object = Scenes::FindObject(name);
  if (!object) {
    object = SceneObject::Create(name);
    object->AddComponent<KeepAcrossScenes>();
  }
  cached = object->GetComponent<Host>();
  if (!cached) cached = object->AddComponent<Host>();
  return cached;
}

}  // namespace quar
