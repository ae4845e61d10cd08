#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/optional_text.h"
#include "platform/engine/geometry.h"
#include "platform/engine/value.h"
#include "text/recycle_helper.h"

namespace quar {

struct VarType {
  static constexpr std::uint8_t VT_NONE = 0, VT_BOOL = 1, VT_INT = 2, VT_INT64 = 3, VT_FLOAT = 4, VT_DOUBLE = 5,
                                VT_STRING = 6, VT_WIDESTR = 7, VT_UNIQUEID = 8, VT_OBJECT = 9, VT_BYTES = 10,
                                VT_BYTE = 11, VT_SHORT = 12, VT_UOBJECT = 13, VT_EVENT = 14, VT_VECTOR3 = 15,
                                VT_DELEGATE = 16;
};

/// A variant tells a missing text from an empty one.
using OptionalText = std::optional<std::u16string>;

template <class T>
concept FunctionLike = std::is_function_v<std::remove_pointer_t<T>> || requires { &T::operator(); };

/// A function, lambda or delegate of any signature, or nothing. `Get` gives it back by its own type.
class Callable : public Value {
 public:
  Callable() = default;
  Callable(std::nullptr_t) {}

  template <FunctionLike T>
  Callable(T function) : Value(IsEmpty(function) ? Value() : Value(std::move(function))) {}

 private:
  template <class T>
  static bool IsEmpty(const T& function) {
    if constexpr (std::is_assignable_v<T&, std::nullptr_t>) return !function;
    return false;
  }
};

/// A value of one fixed kind that answers every typed read and write; vars.h has the kinds and their conversions. The
/// base itself has no kind: it ignores every write and reads as nothing. Main thread only.
class IVar : public RecycleObject {
 public:
  virtual ~IVar() = default;

  virtual std::uint8_t GetVarType() const { return VarType::VT_NONE; }
  /// Resets the value and gives it back to its pool. Do not use it afterwards.
  virtual void Destroy() {}

  virtual void SetBool(bool /*bValue*/) {}
  virtual void SetByte(std::uint8_t /*bValue*/) {}
  virtual void SetShort(std::int16_t /*sValue*/) {}
  virtual void SetInt(std::int32_t /*iValue*/) {}
  virtual void SetInt64(std::int64_t /*lValue*/) {}
  virtual void SetFloat(float /*fValue*/) {}
  virtual void SetDouble(double /*dValue*/) {}
  virtual void SetString(OptionalTextView /*strValue*/) {}
  virtual void SetWideStr(OptionalTextView /*wstrValue*/) {}
  /// Always the whole array: `start` and `count` are not used. `bdump` makes a `BytesVar` keep a copy.
  virtual void SetBytes(const SharedBytes& /*bsValue*/, bool /*bdump*/, int /*start*/, int /*count*/) {}
  virtual void SetObject(const Value& /*oValue*/) {}
  virtual void SetUObject(const Handle<EngineObject>& /*oValue*/) {}
  virtual void SetUniqueID(std::uint64_t /*oValue*/) {}
  virtual void SetVector3(Vector3 /*vValue*/) {}
  virtual void SetDelegate(const Callable& /*dValue*/) {}

  virtual bool GetBool() const { return false; }
  virtual std::uint8_t GetByte() const { return 0; }
  virtual std::int16_t GetShort() const { return 0; }
  virtual std::int32_t GetInt() const { return 0; }
  virtual std::int64_t GetInt64() const { return 0; }
  virtual float GetFloat() const { return 0; }
  virtual double GetDouble() const { return 0; }
  virtual OptionalText GetString() const { return u""; }
  virtual OptionalText GetWideStr() const { return GetString(); }
  virtual SharedBytes GetBytes() const { return nullptr; }
  virtual Value GetObject() const { return {}; }
  virtual Handle<EngineObject> GetUObject() const { return nullptr; }
  virtual std::uint64_t GetUniqueID() const { return 0; }
  virtual Vector3 GetVector3() const { return Vector3(0); }
  virtual Callable GetDelegate() const { return {}; }
};

}  // namespace quar
