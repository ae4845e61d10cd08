#pragma once

#include "text/var_families.h"

// The fifteen kinds of variant. Each is made with `CreateVar` and given back with `Destroy`; the last template
// argument is the limit of its pool.
namespace quar {

struct BoolVar final : NumberVar<BoolVar, bool, VarType::VT_BOOL, 100> {
  using NumberVar::NumberVar;
};
struct ByteVar final : NumberVar<ByteVar, std::uint8_t, VarType::VT_BYTE, 100> {
  using NumberVar::NumberVar;
};
struct ShortVar final : NumberVar<ShortVar, std::int16_t, VarType::VT_SHORT, 50> {
  using NumberVar::NumberVar;
};
struct IntVar final : NumberVar<IntVar, std::int32_t, VarType::VT_INT, 300> {
  using NumberVar::NumberVar;
};
struct Int64Var final : NumberVar<Int64Var, std::int64_t, VarType::VT_INT64, 100> {
  using NumberVar::NumberVar;
};
struct FloatVar final : NumberVar<FloatVar, float, VarType::VT_FLOAT, 100> {
  using NumberVar::NumberVar;
};
struct DoubleVar final : NumberVar<DoubleVar, double, VarType::VT_DOUBLE, 50> {
  using NumberVar::NumberVar;
};
struct StringVar final : TextVar<StringVar, VarType::VT_STRING, 300> {
  using TextVar::TextVar;
};
struct WideStrVar final : TextVar<WideStrVar, VarType::VT_WIDESTR, 100> {
  using TextVar::TextVar;
};

/// A byte array, shared with whoever gave it. Texts are UTF-8; an object of another type is an `InvalidCastError`.
struct BytesVar final : ConvertingVar<BytesVar, SharedBytes, VarType::VT_BYTES, 100> {
  using ConvertingVar::ConvertingVar;
  BytesVar(const SharedBytes& bsValue, bool bdump, int start, int count) { SetBytes(bsValue, bdump, start, count); }

  using ConvertingVar::CreateVar;
  static std::shared_ptr<BytesVar> CreateVar(const SharedBytes& bsValue, bool bdump, int start, int count);

  static SharedBytes From(OptionalTextView text) { return text ? Share(ToBytes(AsBytes(ToUtf8(*text)))) : nullptr; }
  /// Only a `Value` itself: a number or an engine object would convert to one, and those clear the array.
  static SharedBytes From(const OneOf<Value> auto& object) {
    return object.HasValue() ? object.template Get<SharedBytes>() : nullptr;
  }
  void SetBytes(const SharedBytes& bsValue, bool bdump, int start, int count) override;

  bool GetBool() const override { return mValue != nullptr; }
  OptionalText GetString() const override { return StringVar::From(mValue); }
  SharedBytes GetBytes() const override { return mValue; }
  Value GetObject() const override { return mValue; }
};

/// Any object, kept as it was given. Reading it as bytes or as an engine object that it is not is an
/// `InvalidCastError`.
struct ObjectVar final : ConvertingVar<ObjectVar, Value, VarType::VT_OBJECT, 50> {
  using ConvertingVar::ConvertingVar;

  static Value From(const auto& argument) { return argument; }
  static Value From(OptionalTextView text) { return text ? Value(*text) : Value(); }

  SharedBytes GetBytes() const override { return BytesVar::From(mValue); }
  Value GetObject() const override { return mValue; }
  Handle<EngineObject> GetUObject() const override;
};

/// An engine object. It reads as 1 and as its name while it is alive.
struct UObjectVar final : ConvertingVar<UObjectVar, Handle<EngineObject>, VarType::VT_UOBJECT, 50> {
  using ConvertingVar::ConvertingVar;

  static Handle<EngineObject> From(const Handle<EngineObject>& object) { return object; }

  template <Number Result>
  Result As() const {
    return GetBool() ? 1 : 0;
  }
  bool GetBool() const override { return IsAlive(mValue); }
  OptionalText GetString() const override { return GetBool() ? ToUtf16(mValue->Name()) : u""; }
  Handle<EngineObject> GetUObject() const override { return mValue; }
};

/// Takes the text "ident-serial", and reads as the decimal text of the whole number.
struct UniqueIDVar final : PooledVar<UniqueIDVar, std::uint64_t, VarType::VT_UNIQUEID, 300> {
  using PooledVar::PooledVar;

  void SetString(OptionalTextView strValue) override;
  void SetUniqueID(std::uint64_t oValue) override { mValue = oValue; }

  OptionalText GetString() const override { return TextOf(mValue); }
  Value GetObject() const override { return mValue; }
  std::uint64_t GetUniqueID() const override { return mValue; }
};

/// Three floats. Every general setter resets them to (0, 0, 0).
struct Vector3Var final : ConvertingVar<Vector3Var, Vector3, VarType::VT_VECTOR3, 50> {
  using ConvertingVar::ConvertingVar;

  void SetVector3(Vector3 vValue) override { mValue = vValue; }
  Vector3 GetVector3() const override { return mValue; }
};

struct DelegateVar final : PooledVar<DelegateVar, Callable, VarType::VT_DELEGATE, 5> {
  using PooledVar::PooledVar;

  void SetDelegate(const Callable& dValue) override { mValue = dValue; }
  Callable GetDelegate() const override { return mValue; }
};

}  // namespace quar
