#include "platform/base/process_wide.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace quar::detail {
namespace {

/// Each object is made under a lock of its own, so that one constructor may ask for another object.
struct Slot {
  std::mutex lock;
  void* object = nullptr;
};

Slot& SlotOf(const std::type_info& key) {
  static std::mutex lock;
  static auto& slots = *new std::unordered_map<std::type_index, Slot>();
  const std::scoped_lock guard(lock);
  return slots[key];
}

}  // namespace

void* ProcessWideObject(const std::type_info& key, void* (*make)()) {
  Slot& slot = SlotOf(key);
  const std::scoped_lock guard(slot.lock);
  if (slot.object == nullptr) slot.object = make();
  return slot.object;
}

}  // namespace quar::detail
