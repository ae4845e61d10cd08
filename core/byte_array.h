#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>

#include "core/optional_text.h"
#include "platform/base/bytes.h"
#include "platform/system/format_keys.h"

namespace quar {

/// A byte buffer with one cursor for reading and writing little-endian numbers and strings. It belongs to one thread
/// at a time.
///
/// The setters take any value, but nothing is ever read or written outside the storage: such an access is an
/// `OutOfRangeError`. A write that a fixed or cleared buffer has no room for is an `InvalidOperationError` and changes
/// nothing. A number that the data is too short for reads as zero and leaves the cursor in place.
class ByteArray {
 public:
  static constexpr int InitialSize = 1024;
  static constexpr std::uint32_t XORKey = format_keys::kStringXor;
  static constexpr std::uint32_t LuaXORKey = format_keys::kLuaXor;
  static constexpr std::string_view sDataHeaders = "GCODEDATA";
  static constexpr std::string_view sPackHeaders = "GCODEPACK";
  static constexpr std::string_view sAliasHeaders = "GCODENAME";

  /// Empty and growable.
  ByteArray();
  /// Empty and fixed.
  explicit ByteArray(int size);
  /// Fixed, with `pbytes` itself as its data.
  explicit ByteArray(SharedBytes pbytes) { Reset(std::move(pbytes)); }
  explicit ByteArray(Bytes pbytes) : ByteArray(Share(std::move(pbytes))) {}

  ByteArray(const ByteArray&) = delete;
  ByteArray& operator=(const ByteArray&) = delete;
  virtual ~ByteArray() = default;

  void Reset(SharedBytes pbytes) { LoadRawBytes(std::move(pbytes), 0); }
  /// A `dataSize` of 0 means the whole array.
  void LoadRawBytes(SharedBytes pbytes, int dataSize);
  /// Sets the capacity, enlarging the storage when it must.
  void ResetSize(int size);
  /// Drops the storage. Only `Reset` and `LoadRawBytes` make the buffer usable again.
  void Clear();
  virtual void Dispose() {}

  /// The storage itself. Whoever keeps a share of it keeps the old array when the buffer grows.
  const SharedBytes& bytes() const { return _bytes; }
  int length() const { return _length; }
  /// A cursor beyond the new length moves to it, so `SetLength(0)` empties and rewinds.
  void SetLength(int length) {
    _length = length;
    _position = std::min(_position, length);
  }
  int position() const { return _position; }
  void SetPosition(int position) { _position = position; }
  int maxSize() const { return _maxSize; }
  void SetMaxSize(int maxSize) { _maxSize = maxSize; }
  bool isFixedSize() const { return _isFixedSize; }
  void SetIsFixedSize(bool isFixedSize) { _isFixedSize = isFixedSize; }

  /// An index at or beyond the capacity or the storage is an `OverflowError`.
  std::uint8_t operator[](int idx) const;

  /// The bytes up to the length, valid until the next write.
  ByteView Data() const { return Storage(0, _length); }
  /// A copy of the bytes up to the cursor.
  Bytes GetAllBytes() const { return ToBytes(Storage(0, _position)); }

  /// A one-byte write ends the data behind itself; a wider one lengthens the data by its width wherever it lands. The
  /// two agree when appending. Game code that rewrites a field relies on both.
  template <Number T>
  void Write(T value) {
    StoreLittle(Claim(sizeof value).data(), value);
    if constexpr (sizeof value == 1) _length = _position;
  }
  void WriteByte(std::uint8_t value) { Write(value); }
  void WriteSByte(std::int8_t value) { Write(value); }
  void WriteBool(bool value) { Write(value); }
  void WriteBoolean(bool value) { Write(value); }
  void WriteShort(std::int16_t value) { Write(value); }
  void WriteUShort(std::uint16_t value) { Write(value); }
  void WriteInt(std::int32_t value) { Write(value); }
  void WriteUInt(std::uint32_t value) { Write(value); }
  void WriteInt64(std::int64_t value) { Write(value); }
  void WriteUInt64(std::uint64_t value) { Write(value); }
  void WriteFloat(float value) { Write(value); }
  void WriteDouble(double value) { Write(value); }

  /// Moves the cursor and the length on by `size` and returns those bytes of the storage for the caller to fill.
  MutableByteView Claim(int size) {
    const std::int64_t length = std::int64_t{_length} + size;
    if (length > _maxSize || !_bytes) [[unlikely]] {
      MakeRoom({size});
    }
    const MutableByteView claimed = Slice(*_bytes, _position, size);
    _position += size;
    _length = static_cast<int>(length);
    return claimed;
  }

  // Each writes exactly `size` bytes: as many as its source has to give, then zeros.
  void WriteBytes(ByteView input, int size);
  void WriteBytes(ByteView input, int offset, int length, int size);
  /// Unlike the other two, it ends the data behind itself.
  void WriteBytes(ByteView sourceArray, int sourceIndex, int size);
  void WriteBytes(ByteView input) { WriteBytes(input, static_cast<int>(input.size())); }

  template <Number T>
  T Read() {
    if (!CheckAvailable(sizeof(T))) return T();
    const T value = LoadLittle<T>(Storage(_position, sizeof(T)).data());
    _position += int{sizeof(T)};
    return value;
  }
  std::uint8_t ReadByte() { return Read<std::uint8_t>(); }
  std::int8_t ReadSByte() { return Read<std::int8_t>(); }
  bool ReadBool() { return Read<bool>(); }
  bool ReadBoolean() { return Read<bool>(); }
  std::int16_t ReadShort() { return Read<std::int16_t>(); }
  std::uint16_t ReadUShort() { return Read<std::uint16_t>(); }
  std::int32_t ReadInt() { return Read<std::int32_t>(); }
  std::uint32_t ReadUInt() { return Read<std::uint32_t>(); }
  std::int64_t ReadInt64() { return Read<std::int64_t>(); }
  std::uint64_t ReadUInt64() { return Read<std::uint64_t>(); }
  float ReadFloat() { return Read<float>(); }
  double ReadDouble() { return Read<double>(); }

  /// Exactly `size` bytes: what data is left, then zeros. A cursor beyond the data is pulled back to its end.
  Bytes ReadBytes(int size);

  // Counted strings. A writer makes room as a write of the count and then one of the bytes would, but writes all of the
  // string or none of it. A count read beyond the data pads the text with U+0000; one that is negative, or beyond both
  // the data and 20 MiB, is an `OverflowError`.
  /// GB2312.
  void WriteString(RequiredTextView value);
  std::u16string ReadString();
  /// UTF-16LE.
  void WriteMsgString(RequiredTextView value);
  std::u16string ReadMsgString();
  /// Returns the number of bytes written.
  int WriteUTF8String(RequiredTextView value);
  /// None when the count exceeds the whole length.
  std::optional<std::u16string> ReadUTF8String();
  /// ASCII behind a one-byte count.
  std::u16string ReadMapResString();
  /// Scrambled GB2312. It is unscrambled in the storage, so it can be read this way only once.
  std::u16string ReadStringWithXOR();

  // Strings in zero-filled fields of a fixed number of bytes. A text that does not fit is an `ArgumentError`.
  void WriteString(RequiredTextView value, int size);
  std::u16string ReadString(int len);
  void WriteMsgString(RequiredTextView value, int size);
  std::u16string ReadMsgString(int len);

  /// Scrambles the bytes up to the cursor with `XORKey`.
  void XOREncrypt();

  /// A fixed buffer with a capacity of `length`, from a pool that any thread may use. Its contents, length and cursor
  /// are whatever its last user left.
  static std::shared_ptr<ByteArray> GetPoolBytes(std::uint32_t length);
  /// The same for a length that is only a claim, such as a zip entry's: `fill` appends the data to the buffer's
  /// storage, which it gets empty with room reserved, so that a new buffer takes memory only as bytes arrive. More than
  /// `length` bytes is an `OverflowError`, and fewer give none. A buffer that `fill` fails on stays out of the pool.
  static std::shared_ptr<ByteArray> FillPoolBytes(std::uint32_t length, const std::function<void(Bytes&)>& fill);
  /// The caller must not use the buffer afterwards. None, or a cleared one, is a `MissingArgumentError`.
  static void PutPoolBytes(std::shared_ptr<ByteArray> poolbytes);

  // Process-wide scratch space, for one thread at a time.
  static ByteArray& sharedByteArray();
  /// At least `size` bytes, valid until the next call.
  static MutableByteView GetSharedBytes(std::int64_t size);

  static void CopyStream(std::istream& input, std::ostream& output);

  static bool IsAssetBundleHeader(ByteView buffer);
  static bool IsMixAssetBundleHeader(ByteView buffer) { return AsText(buffer).starts_with("QSABHDF"); }
  static bool IsDataEncrypted(ByteView buffer) { return AsText(buffer).starts_with(sDataHeaders); }
  static bool IsPackAssets(ByteView buffer) { return AsText(buffer).starts_with(sPackHeaders); }
  static bool IsAssetsAlias(ByteView buffer) { return AsText(buffer).starts_with(sAliasHeaders); }

 protected:
  bool CheckAvailable(int size) const { return _length >= std::int64_t{_position} + size; }

 private:
  MutableByteView Storage(std::int64_t offset, std::int64_t count) const {
    return Slice(_bytes ? *_bytes : MutableByteView(), offset, count);
  }
  void RequireStorage() const;
  void ResizeStorage(int kept, int size);
  /// Grows the buffer for writes of `sizes` in turn, or fails before any of them when one would be refused.
  void MakeRoom(std::initializer_list<int> sizes);
  /// `input`, or a copy of it in `copy` when it lies in the storage, which making room may move.
  ByteView Detached(ByteView input, Bytes& copy) const;
  void WriteCounted(ByteView encoded);
  void WriteField(ByteView encoded, int size);
  int CheckedCount(int count) const;
  Bytes ReadField(int size, int unitSize);

  SharedBytes _bytes;
  bool _isFixedSize = false;
  int _maxSize = 0;
  int _length = 0;
  int _position = 0;
};

}  // namespace quar
