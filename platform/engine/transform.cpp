#include "platform/engine/transform.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "platform/base/bytes.h"
#include "platform/base/errors.h"
#include "platform/engine/scene_object.h"
#include "platform/text/string_tools.h"

namespace quar {

Vector3 Transform::ToWorld(Vector3 point) const {
  const Vector3 inParent = localPosition + glm::normalize(localRotation) * (localScale * point);
  const auto parent = Parent();
  return parent ? parent->ToWorld(inParent) : inParent;
}

Vector3 Transform::FromWorld(Vector3 point) const {
  if (const auto parent = Parent()) point = parent->FromWorld(point);
  point = glm::conjugate(glm::normalize(localRotation)) * (point - localPosition);
  for (int axis = 0; axis < 3; ++axis) point[axis] = localScale[axis] == 0 ? 0 : point[axis] / localScale[axis];
  return point;
}

Vector3 Transform::Position() const { return ToWorld(Vector3(0)); }

void Transform::SetPosition(Vector3 position) {
  const auto parent = Parent();
  localPosition = parent ? parent->FromWorld(position) : position;
}

Quaternion Transform::Rotation() const {
  const auto parent = Parent();
  return parent ? glm::normalize(parent->Rotation()) * localRotation : localRotation;
}

void Transform::SetRotation(Quaternion rotation) {
  const auto parent = Parent();
  localRotation = parent ? glm::conjugate(glm::normalize(parent->Rotation())) * rotation : rotation;
}

void Transform::Rotate(Vector3 degrees) {
  const Vector3 angle = glm::radians(degrees);
  localRotation = glm::normalize(localRotation * glm::angleAxis(angle.y, Vector3(0, 1, 0)) *
                                 glm::angleAxis(angle.x, Vector3(1, 0, 0)) * glm::angleAxis(angle.z, Vector3(0, 0, 1)));
}

void Transform::SetParent(const Handle<Transform>& parent) {
  if (IsDestroyed()) throw InvalidOperationError("cannot move " + Name() + ", which is destroyed");
  for (auto above = parent; above; above = above->Parent()) {
    if (above.get() == this || above->Owner()->m_dying) {
      throw InvalidOperationError(parent->Name() + " cannot be the parent of " + Name());
    }
  }
  if (parent) parent->m_children.push_back(HandleOf(this));
  Detach();
  m_parent = parent;
  if (!Owner()->IsActiveInHierarchy()) Owner()->StopRoutines();
}

void Transform::Detach() {
  if (const auto parent = std::exchange(m_parent, {}).lock()) {
    parent->m_children.erase(std::ranges::find(parent->m_children, HandleOf(this)));
  }
}

Handle<Transform> Transform::GetChild(int index) const { return Slice(m_children, index, 1).front(); }

Handle<Transform> Transform::Find(std::string_view path) {
  Handle<Transform> node = HandleOf(this);
  for (const std::string_view name : SplitAt(path, "/")) {
    const auto child = std::ranges::find(node->m_children, name, &Transform::Name);
    if (child == node->m_children.end()) return nullptr;
    node = *child;
  }
  return node;
}

void Transform::Destroy() { Owner()->Destroy(); }

}  // namespace quar
