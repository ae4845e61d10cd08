#pragma once

#include <concepts>
#include <optional>
#include <string>

#include "map/map_stream.h"

namespace quar {

/// Reads a little-endian map stream. A field that does not fit in what is left changes neither its target nor the
/// cursor, except that the count in front of it stays consumed.
class MapLoad : public MapStream {
 public:
  /// In a list, a text that repeats is shared, and one that was never read is empty.
  using TextList = std::vector<std::shared_ptr<const std::u16string>>;

  MapLoad() = default;
  /// Reads `pdata` itself.
  MapLoad(SharedBytes pdata, int len) { Bind(std::move(pdata), len); }
  /// These two read a copy.
  MapLoad(ByteView pdata, int start, int len) : MapLoad(Share(ToBytes(Slice(pdata, start, len))), len) {}
  MapLoad(const void* memory, int len);

  /// Binds the one shared reader to `pdata`.
  static MapLoad& Load(SharedBytes pdata, int len);

  int GetRemain() const { return static_cast<int>(m_nLength - m_nCurPosi); }

  void ReadUInt8(std::uint8_t& val) { Read<std::uint8_t>(val); }
  void ReadUInt8(std::uint32_t& val) { Read<std::uint8_t>(val); }
  void ReadInt8(std::int8_t& val) { Read<std::int8_t>(val); }
  void ReadUInt16(std::uint16_t& val) { Read<std::uint16_t>(val); }
  void ReadUInt16(std::uint32_t& val) { Read<std::uint16_t>(val); }
  void ReadInt16(std::int16_t& val) { Read<std::int16_t>(val); }
  // Whatever their names say, these two read an unsigned field: the byte 0xFF gives 255, not -1. Game code reads its
  // data with them as they are, so the names stay.
  void ReadInt8(std::int32_t& val) { ReadZeroExtended<std::uint8_t>(val); }
  void ReadInt16(std::int32_t& val) { ReadZeroExtended<std::uint16_t>(val); }
  void ReadUInt32(std::uint32_t& val) { Read<std::uint32_t>(val); }
  void ReadInt32(std::int32_t& val) { Read<std::int32_t>(val); }
  void ReadUInt64(std::uint64_t& val) { Read<std::uint64_t>(val); }
  void ReadInt64(std::int64_t& val) { Read<std::int64_t>(val); }
  void ReadFloat(float& val) { Read<float>(val); }
  void ReadDouble(double& val) { Read<double>(val); }

  /// UTF-8 and a zero, behind their count.
  void ReadUTF8String(std::u16string& val);
  void ReadString(std::u16string& val) { ReadUTF8String(val); }
  /// UTF-8 up to a zero. A `length` other than 0 makes it a field of `length` + 1 bytes, passed as by `IncPosi`.
  void ReadUTF8StringNoLen(std::u16string& val, int length);
  void ReadStringNoLen(std::u16string& val) { ReadUTF8StringNoLen(val, 0); }

  // UTF-16LE up to a zero: behind its byte count, in a field of `len` bytes, and bare.
  void ReadWideStr(std::u16string& val);
  void ReadUnicodeLen(std::u16string& val, int len);
  void ReadWideStrNoLen(std::u16string& val);

  /// Behind their count. When not even that fits, the result is empty.
  void ReadUserData(Bytes& val);
  void ReadUserDataNoLen(Bytes& val, int len);

  // An int32 count and that many items; where the data runs out, the last item repeats. A count that exceeds the bytes
  // left by more than 65536 is an `OutOfRangeError`.
  void ReadUInt8List(std::vector<std::uint8_t>& list) { ReadNumbers(list); }
  void ReadInt8List(std::vector<std::int8_t>& list) { ReadNumbers(list); }
  void ReadUInt16List(std::vector<std::uint16_t>& list) { ReadNumbers(list); }
  void ReadInt16List(std::vector<std::int16_t>& list) { ReadNumbers(list); }
  void ReadInt32List(std::vector<std::int32_t>& list) { ReadNumbers(list); }
  void ReadUInt64List(std::vector<std::uint64_t>& list) { ReadNumbers(list); }
  void ReadInt64List(std::vector<std::int64_t>& list) { ReadNumbers(list); }
  void ReadFloatList(std::vector<float>& list) { ReadNumbers(list); }
  void ReadFloatList(std::vector<double>& list) { ReadNumbers(list); }
  void ReadUTF8StringList(TextList& list);
  void ReadStringList(TextList& list) { ReadUTF8StringList(list); }

 private:
  /// Empty while the cursor is outside the data.
  ByteView Rest() const;
  /// None, and no move, unless there are that many bytes.
  std::optional<ByteView> Take(std::int64_t count);
  std::uint32_t TakeCount();
  std::size_t TakeListCount();
  std::optional<std::u16string> TakeCountedText();

  template <Number Stored>
  void Read(auto& target) {
    if (const auto bytes = Take(sizeof(Stored))) target = LoadLittle<Stored>(bytes->data());
  }

  /// An unsigned field into a wider signed target: its high bits are zeros, whatever the field's top bit.
  template <std::unsigned_integral Field>
  void ReadZeroExtended(std::int32_t& target) {
    Read<Field>(target);
  }

  template <Number T>
  void ReadNumbers(std::vector<T>& list) {
    list.resize(TakeListCount());
    for (T last = 0; T & item : list) {
      Read<T>(last);
      item = last;
    }
  }
};

}  // namespace quar
