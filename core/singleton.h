#pragma once

#include "platform/base/process_wide.h"

namespace quar {

/// Gives `T` one shared object, made by the first call from any thread and kept until the process ends. Other objects
/// of `T` may still be made. Each `Family` keeps a shared object of its own.
template <class T, class Family = void>
class Singleton {
 public:
  static T& Instance() { return ProcessWide<T, Singleton>(); }

 protected:
  Singleton() = default;
};

/// The same for the service library's managers.
template <class T>
using QuarSingleton = Singleton<T, struct ServiceLibrary>;

}  // namespace quar
