#pragma once

#include <memory>
#include <string>

namespace quar {

/// A shared reference to an engine object. The engine can destroy the object while handles to it remain; such a handle
/// is dead: still safe to hold, compare and ask for its name.
template <class T>
using Handle = std::shared_ptr<T>;

/// The base of scene objects, components and assets. They belong to the main thread.
class EngineObject : public std::enable_shared_from_this<EngineObject> {
 public:
  explicit EngineObject(std::string name = "") : m_name(std::move(name)) {}
  EngineObject(const EngineObject&) = delete;
  EngineObject& operator=(const EngineObject&) = delete;
  virtual ~EngineObject() = default;

  virtual const std::string& Name() const { return m_name; }

  /// "Hero (SceneObject)".
  std::string ToString() const;

  /// Takes effect at once, and is safe from inside the object's own calls. A second call does nothing.
  virtual void Destroy() { m_destroyed = true; }
  bool IsDestroyed() const { return m_destroyed; }

 protected:
  template <class Self>
  static Handle<Self> HandleOf(Self* self) {
    return std::static_pointer_cast<Self>(self->shared_from_this());
  }

 private:
  std::string m_name;
  bool m_destroyed = false;
};

template <class T>
bool IsAlive(const Handle<T>& handle) {
  return handle && !handle->IsDestroyed();
}

}  // namespace quar
