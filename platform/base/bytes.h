#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quar {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;
using MutableByteView = std::span<std::uint8_t>;

/// Bytes that several holders see and change together. Empty stands for "no array".
using SharedBytes = std::shared_ptr<Bytes>;

inline SharedBytes Share(Bytes bytes) { return std::make_shared<Bytes>(std::move(bytes)); }
inline Bytes ToBytes(ByteView bytes) { return {bytes.begin(), bytes.end()}; }
inline ByteView AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline std::string_view AsText(ByteView bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

inline void Append(Bytes& to, ByteView bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

inline void XorBytes(MutableByteView bytes, std::uint8_t key) {
  for (std::uint8_t& byte : bytes) byte ^= key;
}

template <class T>
concept Number = std::is_arithmetic_v<T>;

template <class V, class... Types>
concept OneOf = (std::is_same_v<V, Types> || ...);

static_assert(std::endian::native == std::endian::little, "Every format is little-endian, and so is every target.");

/// Reads a little-endian number at any alignment. A bool is true only for the byte 1, as in all our formats.
template <Number T>
T LoadLittle(const std::uint8_t* from) {
  if constexpr (std::is_same_v<T, bool>) {
    return *from == 1;
  } else {
    T value;
    std::memcpy(&value, from, sizeof value);
    return value;
  }
}

template <Number T>
void StoreLittle(std::uint8_t* to, T value) {
  std::memcpy(to, &value, sizeof value);
}

template <Number T>
void AppendLittle(Bytes& to, T value) {
  to.resize(to.size() + sizeof value);
  StoreLittle(to.data() + to.size() - sizeof value, value);
}

/// Reads an unsigned big-endian number of up to 8 bytes, the order in which the picture and movie formats store theirs.
inline std::uint64_t LoadBig(ByteView bytes) {
  std::uint64_t value = 0;
  for (const std::uint8_t byte : bytes) value = value << 8 | byte;
  return value;
}

[[noreturn]] void ThrowOutside(std::int64_t offset, std::int64_t count, std::size_t size);

/// Throws `OutOfRangeError` unless [offset, offset + count) lies within `size` elements.
inline void CheckRange(std::int64_t offset, std::int64_t count, std::size_t size) {
  if (offset < 0 || count < 0 || count > static_cast<std::int64_t>(size) - offset) [[unlikely]] {
    ThrowOutside(offset, count, size);
  }
}

/// A checked part of an array, as a span.
template <class Array>
auto Slice(Array&& array, std::int64_t offset, std::int64_t count) {
  const std::span all(array);
  CheckRange(offset, count, all.size());
  return all.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
}

/// A checked part of a text.
inline std::u16string_view SliceText(std::u16string_view text, std::int64_t offset, std::int64_t count) {
  const auto part = Slice(text, offset, count);
  return {part.data(), part.size()};
}

}  // namespace quar
