#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/value.h"
#include "text/recycle_helper.h"

namespace quar {

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

/// Builds a text of up to 2048 characters without allocating; what does not fit is dropped. Main thread only.
///
///     const auto merger = StringMerger::CreateMerger();
///     label = (*merger + u"HP " + health + u'/' + maximum).ToString();
///     merger->Destroy();
class StringMerger : public RecycleObject {
 public:
  static std::shared_ptr<StringMerger> CreateMerger();
  /// Empties the merger and gives it back to its pool.
  void Destroy();

  void Clear() { miCurrPos = 0; }
  std::u16string ToString() const { return {chars.data(), miCurrPos}; }

  void PushChar(char16_t ch) { PushString({&ch, 1}); }
  void PushString(std::u16string_view ch) { miCurrPos += ch.copy(chars.data() + miCurrPos, chars.size() - miCurrPos); }
  void PushFloat(float value, int nFractions) { FloatToChars(value, nFractions); }
  void PushDouble(double value, int nFractions) { DoubleToChars(value, nFractions); }
  /// Appends what `+` would for the held object.
  void PushObject(const Value& value);

  void BoolToChars(bool value) { PushString(value ? u"true" : u"false"); }
  void ByteToChars(std::uint8_t value) { UlongToChars(value); }
  void SbyteToChars(std::int8_t value) { LongToChars(value); }
  void UshortToChars(std::uint16_t value) { UlongToChars(value); }
  void ShortToChars(std::int16_t value) { LongToChars(value); }
  void UintToChars(std::uint32_t value) { UlongToChars(value); }
  void IntToChars(std::int32_t value) { LongToChars(value); }
  void LongToChars(std::int64_t value);
  void UlongToChars(std::uint64_t value);

  /// Rounds to four decimals, drops the zeros at their end, and then cuts them to `nFractions`.
  void FloatToChars(float dValue, int nFractions);
  void DoubleToChars(double dValue, int nFractions);

  /// Reals get four decimals, and a null text or an empty `std::optional` (a variant's missing text, say) adds nothing.
  /// Anything that is neither a number nor game text is appended as `TextOf` gives it.
  template <class T>
  StringMerger& operator+(const T& value) {
    if constexpr (std::is_same_v<T, Value>) {
      PushObject(value);
    } else if constexpr (kIsOptional<T>) {
      if (value) *this + *value;
    } else if constexpr (std::is_same_v<T, bool>) {
      BoolToChars(value);
    } else if constexpr (std::is_same_v<T, float>) {
      FloatToChars(value, 4);
    } else if constexpr (std::is_same_v<T, double>) {
      DoubleToChars(value, 4);
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char>) {
      std::is_signed_v<T> ? LongToChars(static_cast<std::int64_t>(value))
                          : UlongToChars(static_cast<std::uint64_t>(value));
    } else if constexpr (std::is_pointer_v<T> && std::is_convertible_v<T, std::u16string_view>) {
      if (value != nullptr) PushString(value);
    } else if constexpr (std::is_convertible_v<T, std::u16string_view> && !std::is_null_pointer_v<T>) {
      PushString(value);
    } else {
      PushString(TextOf(value));
    }
    return *this;
  }

 private:
  void PushDigits(auto value, auto... format);
  template <class Real>
  void PushReal(Real value, Real negligible, int nFractions);

  std::size_t miCurrPos = 0;
  std::array<char16_t, 2048> chars{};
};

}  // namespace quar
