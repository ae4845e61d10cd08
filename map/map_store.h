#pragma once

#include <array>
#include <string_view>

#include "map/map_stream.h"

namespace quar {

/// Writes what `MapLoad` reads, into a buffer that doubles when it is full. `GetData` is that whole buffer, of which
/// `GetLength` bytes are written. Every write returns true; one before the start of the buffer, or beyond 2 GiB, is an
/// `OutOfRangeError`.
class MapStore : public MapStream {
 public:
  MapStore() = default;
  explicit MapStore(int size);
  /// Zeroes the first `size` bytes of `pdata` and writes there, until they are too few.
  MapStore(SharedBytes pdata, int size);

  /// Binds the one shared writer to `pdata` in the same way.
  static MapStore& Load(SharedBytes pdata, int size);

  // The narrow ones keep the low bits.
  bool WriteUInt8(std::uint32_t val) { return Write(static_cast<std::uint8_t>(val)); }
  bool WriteInt8(std::int32_t val) { return Write(static_cast<std::int8_t>(val)); }
  bool WriteUInt16(std::uint32_t val) { return Write(static_cast<std::uint16_t>(val)); }
  bool WriteInt16(std::int32_t val) { return Write(static_cast<std::int16_t>(val)); }
  bool WriteUInt32(std::uint32_t val) { return Write(val); }
  bool WriteInt32(std::int32_t val) { return Write(val); }
  bool WriteUInt64(std::uint64_t val) { return Write(val); }
  bool WriteInt64(std::int64_t val) { return Write(val); }
  bool WriteFloat(float val) { return Write(val); }
  bool WriteDouble(double val) { return Write(val); }

  /// UTF-8 and a zero, behind their count.
  bool WriteUTF8String(std::u16string_view val);
  bool WriteString(std::u16string_view val) { return WriteUTF8String(val); }
  /// UTF-8 and a zero.
  bool WriteUtf8Str(std::u16string_view val);
  bool WriteStringNoLen(std::u16string_view val) { return WriteUtf8Str(val); }

  // UTF-16LE and a zero: behind their byte count, cut to fit a field of `len` bytes, and bare.
  bool WriteWideStr(std::u16string_view val);
  bool WriteUnicodeLen(std::u16string_view val, int len);
  bool WriteWideStrNoLen(std::u16string_view val);

  bool WriteUserData(ByteView val) { return WriteCounted(val, 0); }
  bool WriteUserDataNoLen(ByteView val) { return WriteField(val, std::ssize(val)); }

 private:
  /// Returns the buffer that it replaced, if any, which the caller's bytes may lie in.
  SharedBytes RequireLength(std::int64_t length);
  /// `bytes`, then zeros up to `size`.
  bool WriteField(ByteView bytes, std::int64_t size);
  bool WriteCounted(ByteView bytes, int zeros);

  bool Write(Number auto value) {
    std::array<std::uint8_t, sizeof value> bytes;
    StoreLittle(bytes.data(), value);
    return WriteUserDataNoLen(bytes);
  }
};

}  // namespace quar
