#pragma once

#include <algorithm>
#include <concepts>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/mutex.h"

namespace quar {

template <class Signature>
class Delegate;

/// A list of callables that are called in the order in which they were added. Any thread may change or call it, also
/// from inside a call: a call works on the list as it stood when the call began.
///
/// A plain function equals itself and has no target. A bound member equals the same member of the same object. A
/// lambda or functor equals only the copies of the delegate made from it, so keep that delegate to remove it later.
template <class... Arguments>
class Delegate<void(Arguments...)> {
  using Function = void (*)(Arguments...);

 public:
  Delegate() = default;
  Delegate(std::nullptr_t) {}

  Delegate(Function function) : m_list(function ? Single({function, false, IdentityOf(function)}) : nullptr) {}

  template <std::invocable<Arguments...> Callable>
    requires(std::is_class_v<Callable> && !std::same_as<Callable, Delegate>)
  Delegate(Callable callable) : m_list(Single({std::move(callable), true, {}})) {}

  /// `target` must outlive the delegate.
  template <class Target, class Method>
  Delegate(Target* target, Method method)
      : m_list(Single({std::bind_front(method, target), true, IdentityOf(target, method)})) {}

  /// Does not keep `target` alive, and does nothing once it is freed or, as an engine object, destroyed.
  template <class Target, class Method>
  Delegate(const std::shared_ptr<Target>& target, Method method)
      : m_list(Single({[weak = std::weak_ptr(target), method](Arguments... arguments) {
                         const auto held = weak.lock();
                         if constexpr (requires { held->IsDestroyed(); }) {
                           if (held && held->IsDestroyed()) return;
                         }
                         if (held) std::invoke(method, *held, arguments...);
                       },
                       true, IdentityOf(target.get(), method)})) {}

  Delegate(const Delegate& other) : m_list(other.Snapshot()) {}
  Delegate(Delegate&& other) noexcept : m_list(other.Exchange(nullptr)) {}
  ~Delegate() = default;

  Delegate& operator=(Delegate other) {
    Exchange(other.Exchange(nullptr));
    return *this;
  }

  Delegate& operator+=(const Delegate& other) {
    return Edit(other, [](List& list, const EntryPtr& entry) { list.push_back(entry); });
  }

  /// Removes the last occurrence of each of `other`'s callables.
  Delegate& operator-=(const Delegate& other) {
    return Edit(other, [](List& list, const EntryPtr& entry) {
      const auto last = std::find_if(list.rbegin(), list.rend(), [&](const EntryPtr& held) {
        return held == entry || (!held->identity.empty() && held->identity == entry->identity);
      });
      if (last != list.rend()) list.erase(std::next(last).base());
    });
  }

  explicit operator bool() const { return Snapshot() != nullptr; }

  /// Whether the last callable is bound to an object.
  bool HasTarget() const {
    const auto list = Snapshot();
    return list && list->back()->hasTarget;
  }

  /// An empty delegate does nothing. An exception ends the call and reaches the caller.
  void operator()(Arguments... arguments) const {
    if (const auto list = Snapshot()) {
      for (const EntryPtr& entry : *list) entry->call(arguments...);
    }
  }

 private:
  struct Entry {
    std::function<void(Arguments...)> call;
    bool hasTarget;
    std::vector<char> identity;
  };
  using EntryPtr = std::shared_ptr<const Entry>;
  using List = std::vector<EntryPtr>;

  /// Pointers to members of unrelated classes can only be compared by their bytes.
  static std::vector<char> IdentityOf(auto... pointers) {
    std::vector<char> bytes;
    (bytes.insert(bytes.end(), reinterpret_cast<const char*>(&pointers), reinterpret_cast<const char*>(&pointers + 1)),
     ...);
    return bytes;
  }

  static std::shared_ptr<const List> Single(Entry entry) {
    return std::make_shared<List>(1, std::make_shared<Entry>(std::move(entry)));
  }

  std::shared_ptr<const List> Snapshot() const EXCLUDES(m_lock) {
    const MutexLock lock(m_lock);
    return m_list;
  }

  /// Gives the previous list back, for the caller to free outside the lock: its callables' captures may be anything.
  std::shared_ptr<const List> Exchange(std::shared_ptr<const List> list) EXCLUDES(m_lock) {
    const MutexLock lock(m_lock);
    m_list.swap(list);
    return list;
  }

  Delegate& Edit(const Delegate& other, auto edit) EXCLUDES(m_lock) {
    const auto entries = other.Snapshot();
    if (!entries) return *this;
    std::shared_ptr<const List> previous;  // Freed after the lock, as in Exchange.
    const MutexLock lock(m_lock);
    List list = m_list ? *m_list : List();
    for (const EntryPtr& entry : *entries) edit(list, entry);
    previous = std::exchange(m_list, list.empty() ? nullptr : std::make_shared<List>(std::move(list)));
    return *this;
  }

  mutable Mutex m_lock;
  std::shared_ptr<const List> m_list GUARDED_BY(m_lock);  ///< Never an empty list.
};

using Action = Delegate<void()>;

}  // namespace quar
