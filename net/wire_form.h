#pragma once

#include <array>
#include <memory>

#include "net/bool_flag.h"
#include "net/cpp_struct.h"

// How a value of each type goes on the wire: little-endian, with no gaps.
namespace quar {

/// `Read` fills `value` from `data` and moves `offset`; `Write` appends it to `CppStruct::sByteArray`.
///
/// The types without a form of their own below take no bytes at all, and servers count on it: `std::int8_t`,
/// characters, enumerations and anything else.
template <class T>
struct WireForm {
  static constexpr bool kTakesBytes = false;
  static void Read(T& /*value*/, ByteView /*data*/, int& /*offset*/) {}
  static void Write(T& /*value*/) {}
};

template <Number T>
  requires(!OneOf<T, std::int8_t, char, char8_t, char16_t, char32_t, wchar_t, long double>)
struct WireForm<T> {
  static constexpr bool kTakesBytes = true;
  static void Read(T& value, ByteView data, int& offset) {
    value = LoadLittle<T>(Slice(data, offset, sizeof(T)).data());
    offset += int{sizeof(T)};
  }
  static void Write(T value) { CppStruct::sByteArray.Write(value); }
};

template <class Bits>
struct WireForm<BoolFlag<Bits>> {
  static constexpr bool kTakesBytes = true;
  static void Read(BoolFlag<Bits>& value, ByteView data, int& offset) {
    WireForm<Bits>::Read(value.flag, data, offset);
  }
  static void Write(BoolFlag<Bits> value) { WireForm<Bits>::Write(value.flag); }
};

/// A nested record, inline.
template <std::derived_from<CppStruct> T>
struct WireForm<T> {
  static constexpr bool kTakesBytes = true;
  static void Read(CppStruct& value, ByteView data, int& offset) { value.SetData(data, offset); }
  static void Write(CppStruct& value) { value.GetData(); }
};

/// A nested record that is made when it is missing.
template <std::derived_from<CppStruct> T>
struct WireForm<std::shared_ptr<T>> {
  static constexpr bool kTakesBytes = true;
  static void Read(std::shared_ptr<T>& value, ByteView data, int& offset) { Made(value).SetData(data, offset); }
  static void Write(std::shared_ptr<T>& value) { Made(value).GetData(); }

 private:
  static CppStruct& Made(std::shared_ptr<T>& value) { return *(value ? value : value = std::make_shared<T>()); }
};

/// Every element, without a count.
template <class T, std::size_t kSize>
struct WireForm<std::array<T, kSize>> {
  static constexpr bool kTakesBytes = kSize > 0 && WireForm<T>::kTakesBytes;
  static void Read(std::span<T, kSize> values, ByteView data, int& offset) {
    if constexpr (std::is_same_v<T, std::uint8_t>) {
      std::ranges::copy(Slice(data, offset, kSize), values.begin());
      offset += int{kSize};
    } else {
      for (T& value : values) WireForm<T>::Read(value, data, offset);
    }
  }
  static void Write(std::span<T, kSize> values) {
    if constexpr (std::is_same_v<T, std::uint8_t>) {
      CppStruct::sByteArray.WriteBytes(values);
    } else {
      for (T& value : values) WireForm<T>::Write(value);
    }
  }
};

template <class T, std::size_t kSize>
struct WireForm<T[kSize]> : WireForm<std::array<T, kSize>> {};  // NOLINT(modernize-avoid-c-arrays)

template <class T>
struct WireForm<std::vector<T>> {
  static_assert(sizeof(T) == 0, "Array 属性必须在声明时 new 出固定长度 (use std::array or ZeroArrayStruct)");
};

}  // namespace quar
