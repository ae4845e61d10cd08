#include "platform/base/process_wide.h"

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/base/mutex.h"

namespace quar::detail {
namespace {

/// Each object is made under a lock of its own, so that one constructor may ask for another object.
struct Slot {
  Mutex lock;
  void* object GUARDED_BY(lock) = nullptr;
};

/// The key of a type is its mangled name, which every module spells alike. Its `type_info` is no key: a module built
/// with hidden visibility has a copy of its own, and libc++ (Android's) tells types apart by that copy's address. A
/// type in an anonymous namespace belongs to one file, though another file may name one alike, so its key holds the
/// address too.
std::string KeyOf(const std::type_info& type) {
  std::string key = type.name();
  if (key.find("_GLOBAL__N") != std::string::npos) {
    key += '@' + std::to_string(reinterpret_cast<std::uintptr_t>(&type));
  }
  return key;
}

Slot& SlotOf(const std::type_info& type) {
  struct Table {
    Mutex lock;
    std::unordered_map<std::string, Slot> slots GUARDED_BY(lock);
  };
  static auto& table = *new Table();
  std::string key = KeyOf(type);
  const MutexLock lock(table.lock);
  return table.slots[std::move(key)];
}

}  // namespace

void* ProcessWideObject(const std::type_info& key, void* (*make)()) {
  Slot& slot = SlotOf(key);
  const MutexLock lock(slot.lock);
  if (slot.object == nullptr) slot.object = make();
  return slot.object;
}

}  // namespace quar::detail
