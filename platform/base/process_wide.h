#pragma once

#include <typeinfo>
#include <utility>

namespace quar {
namespace detail {

void* ProcessWideObject(const std::type_info& key, void* (*make)());

}  // namespace detail

/// The one `T` that the process keeps for `Owner`. It is made on first use, from any thread, and never destroyed, so
/// it stays usable while the process exits. If its constructor throws, the next call tries again.
///
/// Templates keep their class-wide state here and not in static members: a code module built with hidden visibility
/// would get static members of its own.
template <class T, class Owner = T>
T& ProcessWide() {
  static T& object =
      *static_cast<T*>(detail::ProcessWideObject(typeid(std::pair<T*, Owner*>), []() -> void* { return new T(); }));
  return object;
}

}  // namespace quar
