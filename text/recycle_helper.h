#pragma once

#include <memory>

#include "core/ring_queue.h"
#include "platform/base/process_wide.h"

namespace quar {

/// The base of pooled objects. They are shared, so one that is never given back, or that a full pool turns away, is
/// freed with its last holder. One that no shared pointer owns is never pooled.
class RecycleObject : public std::enable_shared_from_this<RecycleObject> {
 public:
  /// True while the object rests in a pool.
  bool Destroyed = false;
};

/// A bounded first-in first-out pool for the objects of one class. Main thread only.
class RecycleHelper {
 public:
  /// The pool holds up to one object more than its limit. A negative limit is an `ArgumentError`.
  explicit RecycleHelper(int iMaxStores = 20);

  /// Objects at rest stay, even beyond the new limit.
  void SetMaxSize(int size) { miMaxVarStores = size; }

  /// Takes the oldest object at rest. With none it returns false and leaves `var` alone.
  bool AllocateVar(std::shared_ptr<RecycleObject>& var);

  /// Ignores an empty pointer, an object that is at rest already, and whatever it has no room for.
  void CollectVar(std::shared_ptr<RecycleObject> var);

 private:
  int miMaxVarStores;
  RingQueue<std::shared_ptr<RecycleObject>> mVars;
};

/// The process-wide pool of the class `T`.
template <class T, int kLimit>
class ClassPool {
 public:
  static std::shared_ptr<T> Take() {
    std::shared_ptr<RecycleObject> rested;
    return Helper().AllocateVar(rested) ? std::static_pointer_cast<T>(std::move(rested)) : std::make_shared<T>();
  }

  static void Give(RecycleObject& object) { Helper().CollectVar(object.weak_from_this().lock()); }

 private:
  struct Limited : RecycleHelper {
    Limited() : RecycleHelper(kLimit) {}
  };
  static RecycleHelper& Helper() { return ProcessWide<Limited>(); }
};

}  // namespace quar
