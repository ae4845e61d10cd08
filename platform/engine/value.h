#pragma once

#include <any>
#include <string>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/base/errors.h"
#include "platform/base/type_name.h"
#include "platform/engine/engine_object.h"
#include "platform/text/number_text.h"
#include "platform/text/unicode.h"

namespace quar {

/// A C string of either kind, which may be null.
template <class T>
concept IsTextPointer = std::is_pointer_v<T> && (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, char> ||
                                                 std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, char16_t>);

/// The text of any value: a text itself, empty for a null text pointer, a number's digits, what a `ToString()` member
/// or a free `ToString(value)` gives (also through a pointer), an enumeration's number, and failing all that the name
/// of its type.
template <class T>
std::u16string TextOf(const T& value) {
  if constexpr (std::is_null_pointer_v<T>) {
    return {};
  } else if constexpr (IsTextPointer<T>) {
    return value != nullptr ? TextOf(std::basic_string_view(value)) : std::u16string();
  } else if constexpr (std::is_convertible_v<T, std::u16string_view>) {
    return std::u16string(value);
  } else if constexpr (std::is_convertible_v<T, std::string_view>) {
    return ToUtf16(value);
  } else if constexpr (std::is_same_v<T, char16_t> || std::is_same_v<T, char>) {
    return {static_cast<char16_t>(static_cast<std::make_unsigned_t<T>>(value))};
  } else if constexpr (Number<T>) {
    return ToUtf16(NumberText(value));
  } else if constexpr (requires { value.ToString(); }) {
    return TextOf(value.ToString());
  } else if constexpr (requires { value->ToString(); }) {
    return value ? TextOf(value->ToString()) : u"";
  } else if constexpr (requires { ToString(value); }) {
    return TextOf(ToString(value));
  } else if constexpr (std::is_enum_v<T>) {
    return TextOf(static_cast<std::int64_t>(value));
  } else {
    return ToUtf16(FullTypeName(typeid(T)));
  }
}

/// Any copyable object, or nothing.
///
/// So that a receiver knows what to ask for, all texts are held as `std::string` or `std::u16string`, byte arrays as
/// `SharedBytes` and engine objects as `Handle<EngineObject>`. An empty shared pointer and a null text pointer are held
/// as nothing.
class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}

  template <class T>
    requires(!std::is_same_v<T, Value>)
  Value(T value) {
    if constexpr (IsTextPointer<T>) {
      if (value != nullptr) *this = Value(std::basic_string_view(value));
    } else if constexpr (std::is_convertible_v<T, std::string_view>) {
      Hold(std::string(std::move(value)));
    } else if constexpr (std::is_convertible_v<T, std::u16string_view>) {
      Hold(std::u16string(std::move(value)));
    } else if constexpr (std::is_same_v<T, Bytes>) {
      Hold(Share(std::move(value)));
    } else if constexpr (std::is_convertible_v<T, Handle<EngineObject>>) {
      if (value) Hold(Handle<EngineObject>(std::move(value)));
    } else if constexpr (std::is_convertible_v<T, std::shared_ptr<const void>>) {
      if (value) Hold(std::move(value));
    } else {
      Hold(std::move(value));
    }
  }

  bool HasValue() const { return m_value.has_value(); }

  /// The held object if it is exactly a `T`.
  template <class T>
  const T* As() const {
    return std::any_cast<T>(&m_value);
  }

  /// Throws `InvalidCastError` unless the held object is exactly a `T`.
  template <class T>
  const T& Get() const {
    if (const T* held = As<T>()) return *held;
    throw InvalidCastError("the value is not a " + FullTypeName(typeid(T)));
  }

  /// The held engine object if it is a `T`.
  template <class T = EngineObject>
  Handle<T> AsObject() const {
    const auto* held = As<Handle<EngineObject>>();
    return held ? std::dynamic_pointer_cast<T>(*held) : nullptr;
  }

  /// As `TextOf` gives it; empty for nothing.
  std::u16string ToString() const { return HasValue() ? m_text(m_value) : u""; }

 private:
  template <class T>
  void Hold(T value) {
    m_value = std::move(value);
    m_text = [](const std::any& held) { return TextOf(*std::any_cast<T>(&held)); };
  }

  std::any m_value;
  std::u16string (*m_text)(const std::any&) = nullptr;
};

using Args = std::vector<Value>;

}  // namespace quar
