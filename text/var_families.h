#pragma once

#include "text/ivar.h"

// The behaviours that several variant classes share. `Self` is the class, `T` what it holds.
namespace quar {

template <class Self, class T, std::uint8_t kKind, int kPoolLimit>
class PooledVar : public IVar {
 public:
  PooledVar() = default;
  explicit PooledVar(T value) : mValue(std::move(value)) {}

  static std::shared_ptr<Self> CreateVar() { return mVarStores::Take(); }
  static std::shared_ptr<Self> CreateVar(T value) {
    auto var = CreateVar();
    var->mValue = std::move(value);
    return var;
  }

  std::uint8_t GetVarType() const final { return kKind; }
  void Destroy() final {
    mValue = Default();
    mVarStores::Give(*this);
  }

 protected:
  static T Default() {
    if constexpr (std::is_same_v<T, OptionalText>) return u"";
    return T();
  }

  T mValue = Default();

 private:
  using mVarStores = ClassPool<Self, kPoolLimit>;
};

/// The twelve general setters and the number getters, written once for the classes that convert.
///
/// A setter stores `Self::From(argument)` where `Self` has a `From` for that argument, and clears the value where it
/// has none. A number getter answers `Self::As<Result>()` where `Self` has one, and 0 where not. Each `From` takes its
/// argument's own type: almost anything converts to a `Value`, so a plain `From(const Value&)` would take every
/// argument that `Self` means to clear on.
template <class Self, class T, std::uint8_t kKind, int kPoolLimit>
class ConvertingVar : public PooledVar<Self, T, kKind, kPoolLimit> {
 public:
  using ConvertingVar::PooledVar::PooledVar;

  void SetBool(bool bValue) override { Store(bValue); }
  void SetByte(std::uint8_t bValue) override { Store(bValue); }
  void SetShort(std::int16_t sValue) override { Store(sValue); }
  void SetInt(std::int32_t iValue) override { Store(iValue); }
  void SetInt64(std::int64_t lValue) override { Store(lValue); }
  void SetFloat(float fValue) override { Store(fValue); }
  void SetDouble(double dValue) override { Store(dValue); }
  void SetString(OptionalTextView strValue) override { Store(strValue); }
  void SetWideStr(OptionalTextView wstrValue) override { Store(wstrValue); }
  void SetBytes(const SharedBytes& bsValue, bool /*bdump*/, int /*start*/, int /*count*/) override { Store(bsValue); }
  void SetObject(const Value& oValue) override { Store(oValue); }
  void SetUObject(const Handle<EngineObject>& oValue) override { Store(oValue); }

  std::uint8_t GetByte() const override { return Read<std::uint8_t>(); }
  std::int16_t GetShort() const override { return Read<std::int16_t>(); }
  std::int32_t GetInt() const override { return Read<std::int32_t>(); }
  std::int64_t GetInt64() const override { return Read<std::int64_t>(); }
  float GetFloat() const override { return Read<float>(); }
  double GetDouble() const override { return Read<double>(); }

 private:
  void Store(const auto& argument) {
    if constexpr (requires { Self::From(argument); }) {
      this->mValue = Self::From(argument);
    } else {
      this->mValue = this->Default();
    }
  }

  template <Number Result>
  Result Read() const {
    const Self& self = static_cast<const Self&>(*this);
    if constexpr (requires { self.template As<Result>(); }) {
      return self.template As<Result>();
    } else {
      return 0;
    }
  }
};

namespace detail {

/// Integers wrap. A real saturates at 32 bits, or at 64 for that target, and is then an integer like any other.
template <Number To, Number From>
To ConvertNumber(From value) {
  if constexpr (std::is_floating_point_v<From> && std::is_integral_v<To>) {
    return static_cast<To>(Truncate<std::conditional_t<sizeof(To) == 8, std::int64_t, std::int32_t>>(value));
  } else {
    return static_cast<To>(value);
  }
}

/// Of the integers only 1 is true.
template <Number From>
bool IsTrue(From value, float realThreshold) {
  if constexpr (std::is_floating_point_v<From>) return value > realThreshold;
  return value == From{1};
}

template <Number T>
T ParseOrZero(OptionalTextView text) {
  return TryParse<T>(text.value_or(u"")).value_or(T());
}

template <Number T>
std::u16string VarText(T value) {
  if constexpr (std::is_same_v<T, bool>) return value ? u"true" : u"false";
  return TextOf(value);
}

}  // namespace detail

/// A number or a bool. It parses texts, and takes anything else as 1 when there is something and 0 when not.
template <class Self, Number T, std::uint8_t kKind, int kPoolLimit>
class NumberVar : public ConvertingVar<Self, T, kKind, kPoolLimit> {
 public:
  using NumberVar::ConvertingVar::ConvertingVar;

  static T From(Number auto number) {
    if constexpr (std::is_same_v<T, bool>) {
      return detail::IsTrue(number, 0.01F);
    } else {
      return detail::ConvertNumber<T>(number);
    }
  }
  static T From(OptionalTextView text) { return detail::ParseOrZero<T>(text); }
  static T From(const SharedBytes& bytes) { return From(bytes && !bytes->empty()); }
  static T From(const Value& object) { return From(object.HasValue()); }
  static T From(const Handle<EngineObject>& object) { return From(IsAlive(object)); }

  template <Number Result>
  Result As() const {
    return detail::ConvertNumber<Result>(this->mValue);
  }
  bool GetBool() const override { return detail::IsTrue(this->mValue, 0.00001F); }
  OptionalText GetString() const override { return detail::VarText(this->mValue); }
};

/// A text. It takes the text of whatever it is given, and bytes as UTF-8.
template <class Self, std::uint8_t kKind, int kPoolLimit>
class TextVar : public ConvertingVar<Self, OptionalText, kKind, kPoolLimit> {
 public:
  using TextVar::ConvertingVar::ConvertingVar;
  using TextVar::ConvertingVar::CreateVar;
  // A null pointer is a missing text here too, as it is to the setters.
  explicit TextVar(const char16_t* text) : TextVar::ConvertingVar(OptionalText(OptionalTextView(text))) {}
  static std::shared_ptr<Self> CreateVar(const char16_t* text) {
    return CreateVar(OptionalText(OptionalTextView(text)));
  }

  static OptionalText From(Number auto number) { return detail::VarText(number); }
  static OptionalText From(OptionalTextView text) { return OptionalText(text); }
  static OptionalText From(const SharedBytes& bytes) { return bytes ? ToUtf16(AsText(*bytes)) : u""; }
  static OptionalText From(const Value& object) { return object.ToString(); }
  static OptionalText From(const Handle<EngineObject>& object) { return IsAlive(object) ? TextOf(object) : u""; }

  template <Number Result>
  Result As() const {
    return detail::ParseOrZero<Result>(View());
  }
  bool GetBool() const override { return !View().empty(); }
  OptionalText GetString() const override { return this->mValue; }
  SharedBytes GetBytes() const override { return GetBool() ? Share(ToBytes(AsBytes(ToUtf8(View())))) : nullptr; }

 private:
  std::u16string_view View() const { return OptionalTextView(this->mValue).value_or(u""); }
};

}  // namespace quar
