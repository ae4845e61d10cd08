#pragma once

#include <concepts>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/transform.h"

namespace quar {

/// A named thing in the scene: a node and the components on it. The engine keeps it until it is destroyed, which
/// happens with its parent, and at a scene switch unless it or an ancestor is marked to survive.
class SceneObject final : public EngineObject {
  struct Key {};

 public:
  /// An active object in the current scene. Pass `UiRect` as `NodeType` for a user-interface element.
  template <std::derived_from<Transform> NodeType = Transform>
  static Handle<SceneObject> Create(std::string name, const Handle<SceneObject>& parent = nullptr) {
    return Create(std::move(name), std::make_shared<NodeType>(), parent);
  }
  SceneObject(Key /*only Create makes one*/, std::string name) : EngineObject(std::move(name)) {}

  /// Empty once the object is destroyed.
  const Handle<Transform>& Node() const { return m_node; }

  /// Makes a `T` and runs its `OnCreate`. On a dead object it is an `InvalidOperationError`.
  template <std::derived_from<Component> T, class... Arguments>
    requires(!std::derived_from<T, Transform>)
  Handle<T> AddComponent(Arguments&&... arguments) {
    auto component = std::make_shared<T>(std::forward<Arguments>(arguments)...);
    Attach(component);
    return component;
  }

  /// The node first, then the others in the order in which they were added.
  const std::vector<Handle<Component>>& Components() const { return m_components; }

  /// The first component that is a `T`.
  template <class T>
  Handle<T> GetComponent() const {
    for (const auto& component : m_components) {
      if (auto found = std::dynamic_pointer_cast<T>(component)) return found;
    }
    return nullptr;
  }

  /// The first component whose own type has that name, without namespace.
  Handle<Component> GetComponent(std::string_view typeName) const;

  bool IsActive() const { return m_active; }
  /// Whether it and all its ancestors are active. Only then do its components get frames.
  bool IsActiveInHierarchy() const;
  /// Making it inactive stops the routines on it and below it for good.
  void SetActive(bool active);

  /// Marks the whole tree that the object belongs to.
  void SurviveSceneSwitches();

  void Destroy() override;

 private:
  friend class Component;
  friend class Scenes;
  friend class Transform;

  static Handle<SceneObject> Create(std::string name, Handle<Transform> node, const Handle<SceneObject>& parent);
  void Attach(const Handle<Component>& component);
  void StopRoutines();

  // Components and their owner hold each other; `Destroy` breaks the cycle.
  Handle<Transform> m_node;
  std::vector<Handle<Component>> m_components;
  bool m_active = true;
  bool m_survives = false;
  bool m_dying = false;
};

}  // namespace quar
