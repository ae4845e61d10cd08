/*
 * Builds scene objects, ties components to them and takes whole subtrees down. Every component,
 * the node included, goes through Attach, which sets its owner and enters it in the scene's list.
 * Hierarchy questions go from node to node and back to each node's owner.
 */
#include "platform/engine/scene_object.h"

#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/base/type_name.h"
#include "platform/engine/scenes.h"

namespace quar {

Handle<SceneObject> SceneObject::Create(std::string name, Handle<Transform> node, const Handle<SceneObject>& parent) {
  if (parent && parent->m_dying) throw InvalidOperationError("cannot add a child to the destroyed " + parent->Name());
  auto object = std::make_shared<SceneObject>(Key(), std::move(name));
  object->m_node = std::move(node);
  // Makes the node the first component and gives it an owner before it joins a parent, as
  // hierarchy walks go through that owner.
  object->Attach(object->m_node);
  if (parent) object->m_node->SetParent(parent->m_node);
  return object;
}

void SceneObject::Attach(const Handle<Component>& component) {
  if (m_dying) throw InvalidOperationError("cannot add a component to the destroyed " + Name());
  component->m_owner = HandleOf(this);
  m_components.push_back(component);
  // Listed before OnCreate, so the component can already be found from there.
  Scenes::Enlist(component);
  Console::Guard([&] { component->OnCreate(); });
}

Handle<Component> SceneObject::GetComponent(std::string_view typeName) const {
  for (const auto& component : m_components) {
    if (const Component& held = *component; TypeName(typeid(held)) == typeName) return component;
  }
  return nullptr;
}

bool SceneObject::IsActiveInHierarchy() const {
  // Destroy clears the node, so this check must come before its use.
  if (!m_active || IsDestroyed()) return false;
  const auto parent = m_node->Parent();
  return !parent || parent->Owner()->IsActiveInHierarchy();
}

void SceneObject::SetActive(bool active) {
  // Children keep their own flags and follow this one again when it is set back.
  m_active = active;
  if (!active) StopRoutines();
}

void SceneObject::StopRoutines() {
  if (IsDestroyed()) return;
  for (const auto& child : std::vector(m_node->Children())) child->Owner()->StopRoutines();
  for (const auto& component : std::vector(m_components)) component->StopRoutines();
}

void SceneObject::SurviveSceneSwitches() {
  for (auto node = m_node; node; node = node->Parent()) node->Owner()->m_survives = true;
}

void SceneObject::Destroy() {
  // Marked first, so a second call from OnDestroy returns and nothing more can be attached. The
  // node and components stay in place until all have been told and the children are gone.
  if (std::exchange(m_dying, true)) return;
  // The components released below may hold the last handles to this object.
  const auto keepAlive = HandleOf(this);
  for (const auto& component : std::vector(m_components)) component->AnnounceDestruction();
  for (const auto& child : std::vector(m_node->Children())) child->Destroy();

  std::exchange(m_node, nullptr)->Detach();
  // The qualified call only sets the flag, past the component's own override.
  for (const auto& component : std::exchange(m_components, {})) component->EngineObject::Destroy();
  EngineObject::Destroy();
}

}  // namespace quar
