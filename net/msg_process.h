#pragma once

#include "core/encoding.h"
#include "platform/text/unicode.h"

namespace quar {

/// The small operations of the wire codec. `ByteToRar` returns an array of the calling thread's, valid until the thread
/// calls it again. `GetBytes` returns an array that all threads share, valid until its next call, so only one thread at
/// a time may use it. Any thread may use the rest.
class MsgProcess {
 public:
  static int nMaxBuffSize;  ///< Free for the game.

  static QuarUnicodeEncoding& enc();

  /// Makes the payload of a compressed frame: `rarLength` bytes at `rarOffset` of the result.
  static ByteView ByteToRar(ByteView bytes, int offset, int length, int& rarOffset, int& rarLength);
  /// The body of the compressed frame `bytes`, whose zlib stream has `dataLen` bytes. When anything is wrong with it,
  /// the body is two zero bytes, or the one byte of a native zlib's result.
  static Bytes RarToByte(ByteView bytes, int dataLen);

  /// The bytes of a text field that come before its first zero unit; none when the field has fewer than two. The last
  /// unit of a field of odd length is looked at whole, where the array holds its second byte.
  static ByteView FieldText(ByteView bytes, std::int64_t index, std::int64_t count) {
    if (count < 2 || bytes.size() < 2) return {};
    const std::int64_t scanned = std::min(count + count % 2, std::ssize(bytes) - index);
    const ByteView text = UpToZeroUnit(Slice(bytes, index, scanned));
    return std::ssize(text) < scanned ? text : Slice(bytes, index, count);
  }

  // Without an encoding they use `enc`.
  static std::u16string BytesToString(ByteView bytes, int index, int count, const Encoding* encode = nullptr);
  static std::u16string BytesToString(ByteView bytes, const Encoding* encode = nullptr);
  static Bytes StringToBytes(std::u16string_view str, const Encoding* encode = nullptr);
  static ByteView GetBytes(std::u16string_view str, int& length) { return enc().GetBytes(str, length); }

  /// Since 1970-01-01 00:00 UTC.
  static std::uint32_t getTimeSecs();
  static std::uint32_t LowUint(std::int64_t i) { return static_cast<std::uint32_t>(i); }
  /// A negative number is an `OverflowError`.
  static std::uint32_t HiUint(std::int64_t i);
  static std::uint16_t Merge(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint16_t>(high << 8 | low);
  }
};

}  // namespace quar
