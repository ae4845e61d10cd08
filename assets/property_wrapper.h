#pragma once

#include "platform/engine/value.h"

namespace quar {

/// Reads and writes one property of a record whose type the caller does not know. The record is a `Value` that holds a
/// shared pointer to it. Nothing where a record or a number belongs is a `MissingArgumentError`, and an object of
/// another type an `InvalidCastError`.
class IPropertyWrapper {
 public:
  virtual ~IPropertyWrapper() = default;

  /// The pointer to the member.
  virtual Value property() const = 0;
  virtual Value GetValue(const Value& obj) const = 0;
  virtual void SetValue(const Value& obj, const Value& value) const = 0;
};

template <class T, class V>
class PropertyWrapper final : public IPropertyWrapper {
 public:
  explicit PropertyWrapper(V T::* property) : m_propery(property) {}

  const V& GetValue(const T& obj) const { return obj.*m_propery; }
  void SetValue(T& obj, V value) const { obj.*m_propery = std::move(value); }

  Value property() const override { return m_propery; }
  Value GetValue(const Value& obj) const override { return GetValue(Record(obj)); }
  void SetValue(const Value& obj, const Value& value) const override {
    if (!value.HasValue() && Number<V>) throw MissingArgumentError("value");
    SetValue(Record(obj), value.HasValue() ? value.Get<V>() : V());
  }

 private:
  static T& Record(const Value& obj) {
    if (!obj.HasValue()) throw MissingArgumentError("obj");
    return *obj.Get<std::shared_ptr<T>>();
  }

  V T::* m_propery;
};

}  // namespace quar
