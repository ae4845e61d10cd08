#pragma once

#include "net/record.h"
#include "platform/system/delegate.h"

namespace quar {

/// A message that a script builds field by field: after the command id, its body is whatever has been written to the
/// shared write stream. Received bodies are read from the shared read stream, where a read past the end gives zeros.
/// The streams are process-wide, so one message at a time, on one thread.
class LuaNetStructBase : public Message<LuaNetStructBase> {
 public:
  using NetMsgSend = Delegate<void(NetStruct& cmd, bool borar)>;

  static ByteArray writeStream;
  static ByteArray readStream;
  static ByteArray sSharedBytes;  ///< Scratch space for scripts.

  /// Empties `sSharedBytes`, but not the write stream.
  LuaNetStructBase() { sSharedBytes.SetLength(0); }
  /// Reads `cmd`.
  explicit LuaNetStructBase(ByteView msgs);

  /// Usually `{&client, &MyTcpClient::Send}`.
  static void SetSendDelegate(NetMsgSend func) { sSendDelegate = std::move(func); }
  /// Asks for compression. Without a sender nothing happens.
  void Send() { sSendDelegate(*this, true); }
  static void PackMsg() {}
  /// Call it before writing each message.
  static void ResetStream() { writeStream.SetLength(0); }
  void GetData() override;

  /// An `offset` of 2 skips the command id.
  static void LoadBytes(Bytes bytes, int offset);
  static int leftSize();

  static void WriteByte(std::uint8_t value) { writeStream.Write(value); }
  static void WriteBoolean(bool value) { writeStream.Write(value); }
  static void WriteShort(std::int16_t value) { writeStream.Write(value); }
  static void WriteUShort(std::uint16_t value) { writeStream.Write(value); }
  static void WriteInt(std::int32_t value) { writeStream.Write(value); }
  static void WriteUInt(std::uint32_t value) { writeStream.Write(value); }
  static void WriteInt64(std::int64_t value) { writeStream.Write(value); }
  static void WriteUInt64(std::uint64_t value) { writeStream.Write(value); }
  static void WriteFloat(float value) { writeStream.Write(value); }
  static void WriteDouble(double value) { writeStream.Write(value); }
  static void WriteBytes(const Bytes& bytes) { writeStream.WriteBytes(bytes); }
  /// Its bytes up to its cursor.
  static void WriteByteArray(ByteArray& bytearray) { WriteBytes(bytearray.GetAllBytes()); }
  /// UTF-16LE in a field of `size` bytes.
  static void WriteString(const std::u16string& value, int size) { writeStream.WriteMsgString(value, size); }
  /// UTF-16LE behind its byte count.
  static void WriteStringEx(const std::u16string& value) { writeStream.WriteMsgString(value); }

  static std::uint8_t ReadByte() { return readStream.ReadByte(); }
  static bool ReadBoolean() { return readStream.ReadBoolean(); }
  static std::int16_t ReadShort() { return readStream.ReadShort(); }
  static std::uint16_t ReadUShort() { return readStream.ReadUShort(); }
  static std::int32_t ReadInt() { return readStream.ReadInt(); }
  static std::uint32_t ReadUInt() { return readStream.ReadUInt(); }
  static std::int64_t ReadInt64() { return readStream.ReadInt64(); }
  static std::uint64_t ReadUInt64() { return readStream.ReadUInt64(); }
  static float ReadFloat() { return readStream.ReadFloat(); }
  static double ReadDouble() { return readStream.ReadDouble(); }
  static std::u16string ReadString(int len) { return readStream.ReadMsgString(len); }
  static std::u16string ReadStringEx() { return readStream.ReadMsgString(); }

  // Arrays have no count on the wire, so scripts mostly pass one that they have just read. A size that is negative, or
  // more than the bytes left can hold, is therefore an `OutOfRangeError` before anything is allocated.
  template <Number T>
  static std::vector<T> ReadAll(int size) {
    CheckRange(readStream.position(), std::int64_t{size} * int{sizeof(T)}, readStream.Data().size());
    std::vector<T> values(static_cast<std::size_t>(size));
    for (auto&& value : values) value = readStream.Read<T>();
    return values;
  }
  template <Number T>
  static void WriteAll(const std::vector<T>& values) {
    for (const T value : values) writeStream.Write(value);
  }
  /// Zeros. A length that is negative, or more than a frame can hold, is an `OutOfRangeError`.
  template <Number T>
  static std::vector<T> NewArray(int len) {
    return std::vector<T>(CheckedLength(len, sizeof(T)));
  }

  /// Filled with zeros past the end of the data, up to the size of a frame.
  static Bytes ReadBytes(int size);

  static constexpr auto WriteBooleans = &WriteAll<bool>;
  static constexpr auto WriteShorts = &WriteAll<std::int16_t>;
  static constexpr auto WriteUShorts = &WriteAll<std::uint16_t>;
  static constexpr auto WriteInts = &WriteAll<std::int32_t>;
  static constexpr auto WriteUInts = &WriteAll<std::uint32_t>;
  static constexpr auto WriteInt64s = &WriteAll<std::int64_t>;
  static constexpr auto WriteUInt64s = &WriteAll<std::uint64_t>;
  static constexpr auto WriteFloats = &WriteAll<float>;
  static constexpr auto WriteDoubles = &WriteAll<double>;

  static constexpr auto ReadBooleans = &ReadAll<bool>;
  static constexpr auto ReadShorts = &ReadAll<std::int16_t>;
  static constexpr auto ReadUShorts = &ReadAll<std::uint16_t>;
  static constexpr auto ReadInts = &ReadAll<std::int32_t>;
  static constexpr auto ReadUInts = &ReadAll<std::uint32_t>;
  static constexpr auto ReadInt64s = &ReadAll<std::int64_t>;
  static constexpr auto ReadUInt64s = &ReadAll<std::uint64_t>;
  static constexpr auto ReadFloats = &ReadAll<float>;
  static constexpr auto ReadDoubles = &ReadAll<double>;

  static constexpr auto NewBytes = &NewArray<std::uint8_t>;
  static constexpr auto NewChars = &NewArray<char16_t>;
  static constexpr auto NewBooleans = &NewArray<bool>;
  static constexpr auto NewShorts = &NewArray<std::int16_t>;
  static constexpr auto NewUShorts = &NewArray<std::uint16_t>;
  static constexpr auto NewInts = &NewArray<std::int32_t>;
  static constexpr auto NewUInts = &NewArray<std::uint32_t>;
  static constexpr auto NewInt64s = &NewArray<std::int64_t>;
  static constexpr auto NewUInt64s = &NewArray<std::uint64_t>;
  static constexpr auto NewFloats = &NewArray<float>;
  static constexpr auto NewDoubles = &NewArray<double>;

 protected:
  /// Scripts set `cmd` themselves.
  std::optional<std::uint16_t> DeclaredCmd() const override { return 0; }

  static NetMsgSend sSendDelegate;

 private:
  static std::size_t CheckedLength(int length, int width);
};

}  // namespace quar
