#pragma once

#include <functional>
#include <memory>
#include <ranges>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/process_wide.h"

// Last-in first-out pools without a limit, each for one thread at a time. Giving back the object that was given back
// last is an `InvalidOperationError`; any other double return goes unnoticed.
namespace quar {

template <class T>
class PoolStack {
 public:
  /// How many objects the pool has made since it was last cleared.
  int count() const { return m_count; }
  int inactiveCount() const { return static_cast<int>(_stack.size()); }
  int activeCount() const { return count() - inactiveCount(); }

 protected:
  std::shared_ptr<T> TakeOrMake(auto make) {
    if (_stack.empty()) {
      std::shared_ptr<T> made = make();
      ++m_count;
      return made;
    }
    std::shared_ptr<T> top = std::move(_stack.back());
    _stack.pop_back();
    return top;
  }

  void CheckReturn(const std::shared_ptr<T>& element) const {
    if (!element) throw MissingArgumentError("element");
    if (!_stack.empty() && _stack.back() == element) {
      throw InvalidOperationError("Internal error. Trying to destroy object that is already released to pool.");
    }
  }

  void Forget() {
    _stack.clear();
    m_count = 0;
  }

  std::vector<std::shared_ptr<T>> _stack;

 private:
  int m_count = 0;
};

/// Makes and disposes of its objects with the functions it is given.
template <class T>
class QuarPool : public PoolStack<T> {
 public:
  QuarPool(std::function<std::shared_ptr<T>()> create, std::function<void(T&)> dispose)
      : _createAction(std::move(create)), _disposeAction(std::move(dispose)) {}

  std::shared_ptr<T> Get() {
    return this->TakeOrMake([this] {
      if (!_createAction) throw InvalidOperationError("the pool has no function to make an object with");
      return _createAction();
    });
  }

  void Recycle(std::shared_ptr<T> element) {
    this->CheckReturn(element);
    this->_stack.push_back(std::move(element));
  }

  /// When a dispose call throws, the pool keeps all its objects.
  void Clear(bool dispose = true) {
    if (dispose && _disposeAction) {
      for (const auto& element : std::views::reverse(this->_stack)) _disposeAction(*element);
    }
    this->Forget();
  }

 private:
  std::function<std::shared_ptr<T>()> _createAction;
  std::function<void(T&)> _disposeAction;
};

/// Default-constructs its objects, and can run a function on each that it hands out or takes back.
template <class T>
class Pool : public PoolStack<T> {
 public:
  Pool(std::function<void(T&)> actionOnGet, std::function<void(T&)> actionOnRecycle)
      : _actionOnGet(std::move(actionOnGet)), _actionOnRecycle(std::move(actionOnRecycle)) {}

  std::shared_ptr<T> Get() {
    auto element = this->TakeOrMake([] { return std::make_shared<T>(); });
    if (_actionOnGet) _actionOnGet(*element);
    return element;
  }

  void Recycle(std::shared_ptr<T> element) {
    this->CheckReturn(element);
    if (_actionOnRecycle) _actionOnRecycle(*element);
    this->_stack.push_back(std::move(element));
  }

  void Clear() { this->Forget(); }

 private:
  std::function<void(T&)> _actionOnGet;
  std::function<void(T&)> _actionOnRecycle;
};

/// One process-wide pool of empty lists for each element type. A list keeps its capacity.
template <class T>
class ListPool {
 public:
  using List = std::shared_ptr<std::vector<T>>;

  static List Get() { return ProcessWide<Lists>().Get(); }
  static void Recycle(List element) { ProcessWide<Lists>().Recycle(std::move(element)); }

 private:
  struct Lists : Pool<std::vector<T>> {
    Lists() : Pool<std::vector<T>>(nullptr, [](std::vector<T>& list) { list.clear(); }) {}
  };
};

}  // namespace quar
