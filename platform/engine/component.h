#pragma once

#include <vector>

#include "platform/engine/engine_object.h"
#include "platform/system/routine.h"

namespace quar {

class SceneObject;

/// A piece of state or behaviour on a scene object, made by `SceneObject::AddComponent`. An exception that leaves one
/// of its calls or routines is written to the console, and the frame goes on.
class Component : public EngineObject {
 public:
  /// The scene object that carries it. Available from `OnCreate` on, and dead once that object is destroyed.
  const Handle<SceneObject>& Owner() const { return m_owner; }

  /// Its owner's name.
  const std::string& Name() const override;

  void Destroy() override;

  /// Runs the routine up to its first wait and then once a frame, until it ends or the component is destroyed or its
  /// owner made inactive. A component in either of those states starts nothing.
  std::shared_ptr<RunningRoutine> StartRoutine(Routine routine);

 protected:
  /// When the component has been put on its owner.
  virtual void OnCreate() {}
  /// Before its first frame.
  virtual void OnBegin() {}
  /// Once a frame while its owner is active.
  virtual void OnFrame() {}
  /// When the application quits, before anything is destroyed.
  virtual void OnQuit() {}
  /// Once, while its owner and the owner's other components can still be used.
  virtual void OnDestroy() {}

 private:
  friend class SceneObject;
  friend class Scenes;

  bool IsRunning() const;
  void RunFrame();
  void ResumeRoutines();
  void StopRoutines();
  void AnnounceDestruction();

  Handle<SceneObject> m_owner;
  std::vector<std::shared_ptr<RunningRoutine>> m_routines;
  bool m_begun = false;
  bool m_dying = false;
};

/// The base of the components that a game or the launcher writes, as opposed to the engine's own kinds.
class Script : public Component {};

}  // namespace quar
