#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/geometry.h"

namespace quar {

/// A scene object's node in the hierarchy, with its position, rotation and scale. Every scene object has exactly one.
class Transform : public Component {
 public:
  Vector3 localPosition{0};
  Quaternion localRotation = kNoRotation;
  Vector3 localScale{1};

  Vector3 Position() const;
  /// Along an axis that an ancestor scales to nothing, the local position becomes 0.
  void SetPosition(Vector3 position);
  Quaternion Rotation() const;
  void SetRotation(Quaternion rotation);

  /// Turns about its own z, x and y axes, in that order.
  void Rotate(Vector3 degrees);

  /// Empty for a root.
  Handle<Transform> Parent() const { return m_parent.lock(); }
  /// Keeps the local values. A dead node, or a parent that lies below this node, is an `InvalidOperationError`.
  void SetParent(const Handle<Transform>& parent);

  const std::vector<Handle<Transform>>& Children() const { return m_children; }
  /// Throws `OutOfRangeError` when there is no such child.
  Handle<Transform> GetChild(int index) const;

  /// The descendant at a path of names such as "Content/Panel", active or not.
  Handle<Transform> Find(std::string_view path);

  /// A node goes only with its scene object: this destroys both.
  void Destroy() override;

 private:
  friend class SceneObject;

  Vector3 ToWorld(Vector3 point) const;
  Vector3 FromWorld(Vector3 point) const;
  void Detach();

  std::weak_ptr<Transform> m_parent;
  std::vector<Handle<Transform>> m_children;
};

/// The node of a user-interface element: a rectangle that is anchored at its parent's origin.
class UiRect : public Transform {
 public:
  Vector2 size{100};
  Vector2 pivot{0.5F};  ///< From (0, 0), the lower left corner, to (1, 1).

  /// Where the pivot lies, from the anchor.
  Vector2 AnchoredPosition() const { return localPosition; }
  void SetAnchoredPosition(Vector2 position) { localPosition = {position, localPosition.z}; }

  /// Where the lower left and upper right corners lie, from the anchor. Setting one leaves the other in place.
  Vector2 OffsetMin() const { return AnchoredPosition() - size * pivot; }
  Vector2 OffsetMax() const { return OffsetMin() + size; }
  void SetOffsetMin(Vector2 corner) { SetCorners(corner, OffsetMax()); }
  void SetOffsetMax(Vector2 corner) { SetCorners(OffsetMin(), corner); }

 private:
  void SetCorners(Vector2 low, Vector2 high) {
    size = high - low;
    SetAnchoredPosition(low + size * pivot);
  }
};

}  // namespace quar
