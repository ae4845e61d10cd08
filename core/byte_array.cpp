/*
 * Keeps a shared array with a separate capacity, length and cursor, and builds the text formats on
 * top of them. Writes pass through `Claim`, which turns to `MakeRoom` when the length would exceed
 * the capacity; that either grows the array through `ResizeStorage` or refuses. Strings are
 * encoded first and then written by `WriteBytes`. The capacity may lie below the size of the
 * array.
 */
#include "core/byte_array.h"

#include <array>
#include <bit>
#include <functional>
#include <istream>
#include <limits>
#include <ostream>

#include "core/gb2312.h"
#include "platform/base/errors.h"
#include "platform/base/process_wide.h"
#include "platform/text/unicode.h"

namespace quar {
namespace {

/// No string can be longer than the largest network frame.
constexpr int kLargestPaddedString = 20 << 20;

const GB2312& sEncoding() { return ProcessWide<GB2312, ByteArray>(); }

std::size_t CheckedSize(std::int64_t size) {
  if (size < 0 || size > std::numeric_limits<int>::max()) throw OverflowError("bad size " + std::to_string(size));
  return static_cast<std::size_t>(size);
}

// The step is never smaller than the write, so one is enough while the length is within the
// capacity. With 1000 bytes in a capacity of 1024, appending 100 gives 1024 + 256 = 1280.
int GrowthStep(int size) {
  if (size < 256) return 256;
  if (size < 512) return 512;
  if (size < 1024) return 1024;
  return std::max(size, 2048);
}

bool Overlap(ByteView a, ByteView b) {
  return std::less()(a.data(), b.data() + b.size()) && std::less()(b.data(), a.data() + a.size());
}

}  // namespace

ByteArray::ByteArray() : ByteArray(InitialSize) { _isFixedSize = false; }

ByteArray::ByteArray(int size) : _bytes(Share(Bytes(CheckedSize(size)))), _isFixedSize(true), _maxSize(size) {}

void ByteArray::LoadRawBytes(SharedBytes pbytes, int dataSize) {
  if (!pbytes) throw MissingArgumentError("pbytes");
  _length = _maxSize = dataSize != 0 ? dataSize : static_cast<int>(CheckedSize(std::ssize(*pbytes)));
  _bytes = std::move(pbytes);
  _isFixedSize = true;
  _position = 0;
}

void ByteArray::ResetSize(int size) {
  RequireStorage();
  if (std::ssize(*_bytes) < size) ResizeStorage(static_cast<int>(_bytes->size()), size);
  _maxSize = size;
}

void ByteArray::Clear() {
  _bytes = nullptr;
  _isFixedSize = false;
  _maxSize = _length = _position = 0;
}

std::uint8_t ByteArray::operator[](int idx) const {
  if (idx >= _maxSize || !_bytes || idx >= std::ssize(*_bytes)) throw OverflowError("the index is beyond the buffer");
  return Storage(idx, 1).front();
}

void ByteArray::RequireStorage() const {
  if (!_bytes) throw InvalidOperationError("the byte array has no storage");
}

void ByteArray::ResizeStorage(int kept, int size) {
  const ByteView old = Storage(0, kept);
  // Other holders of the array must not see it change, so this buffer moves to a copy of the kept
  // bytes.
  if (_bytes.use_count() > 1) _bytes = Share(ToBytes(old));
  // The vector reserves ahead, which keeps appending linear although the capacity moves in fixed steps.
  _bytes->resize(old.size());
  // Because the vector was just cut to the kept bytes, stale bytes beyond the old capacity come
  // back as zeros.
  _bytes->resize(static_cast<std::size_t>(size));
}

// Plays the writes through on local copies, so a refused one leaves the members alone. Growth is
// decided per write: with 1000 bytes in a capacity of 1024, appending 4 and then 255 ends at 1280,
// while a single 259 would end at 1536.
void ByteArray::MakeRoom(std::initializer_list<int> sizes) {
  RequireStorage();
  std::int64_t position = _position;
  std::int64_t length = _length;
  std::int64_t capacity = _maxSize;
  auto storage = std::ssize(*_bytes);
  for (const int size : sizes) {
    CheckedSize(length + size);
    // Rewriting bytes wholly inside the data needs no room, even if the added length passes the
    // capacity.
    if (position + size > length && length + size > capacity) {
      if (_isFixedSize) throw InvalidOperationError("This bytearray is a fixed size obj,cannot expand size");
      CheckRange(0, capacity, static_cast<std::size_t>(storage));  // What growing keeps.
      storage = capacity = static_cast<std::int64_t>(CheckedSize(capacity + GrowthStep(size)));
    }
    CheckRange(position, size, static_cast<std::size_t>(storage));
    position += size;
    length += size;
  }
  if (capacity == _maxSize) return;
  ResizeStorage(_maxSize, static_cast<int>(capacity));
  _maxSize = static_cast<int>(capacity);
}

ByteView ByteArray::Detached(ByteView input, Bytes& copy) const {
  if (!_bytes || !Overlap(input, *_bytes)) return input;
  copy = ToBytes(input);
  return copy;
}

void ByteArray::WriteBytes(ByteView input, int size) {
  Bytes copy;
  input = Detached(input, copy);

  const MutableByteView field = Claim(size);
  const auto rest = std::ranges::copy(input.first(std::min(input.size(), field.size())), field.begin()).out;
  std::fill(rest, field.end(), 0);
}

void ByteArray::WriteBytes(ByteView input, int offset, int length, int size) {
  WriteBytes(input.empty() ? input : Slice(input, offset, std::min(length, size)), size);
}

void ByteArray::WriteBytes(ByteView sourceArray, int sourceIndex, int size) {
  WriteBytes(Slice(sourceArray, sourceIndex, std::ssize(sourceArray) - sourceIndex), size);
  _length = _position;
}

Bytes ByteArray::ReadBytes(int size) {
  CheckedSize(size);
  // With a length of 10 and the cursor at 8, a read of 4 takes 2 bytes, adds 2 zeros and leaves
  // the cursor at 10.
  const auto available = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{_length} - _position, 0, size));
  Bytes result = available > 0 ? ToBytes(Storage(_position, available)) : Bytes();
  result.resize(static_cast<std::size_t>(size));
  _position = std::min(_position + available, _length);
  return result;
}

void ByteArray::WriteCounted(ByteView encoded) {
  // Room as the count's write and then the bytes' write make it, but a string that cannot be written whole changes
  // nothing.
  Bytes copy;
  // Copied before the count is written, which could move or overwrite the bytes that `encoded`
  // views. The check in `WriteBytes` would come too late.
  encoded = Detached(encoded, copy);
  const auto count = static_cast<int>(CheckedSize(std::ssize(encoded)));
  MakeRoom({4, count});
  WriteInt(count);
  WriteBytes(encoded, count);
}

int ByteArray::CheckedCount(int count) const {
  // Up to 20 MiB a count may exceed the data, as `ReadBytes` pads it. Beyond that the bytes must
  // be there, so a corrupt count cannot demand a huge allocation.
  if (count < 0 || (count > kLargestPaddedString && !CheckAvailable(count))) {
    throw OverflowError("a string cannot have " + std::to_string(count) + " bytes");
  }
  return count;
}

void ByteArray::WriteString(RequiredTextView value) { WriteCounted(sEncoding().GetBytes(value)); }
std::u16string ByteArray::ReadString() { return sEncoding().GetString(ReadBytes(CheckedCount(ReadInt()))); }

void ByteArray::WriteMsgString(RequiredTextView value) { WriteCounted(AsUtf16Bytes(value)); }
std::u16string ByteArray::ReadMsgString() { return FromUtf16Bytes(ReadBytes(CheckedCount(ReadInt()))); }

int ByteArray::WriteUTF8String(RequiredTextView value) {
  const std::string encoded = ToUtf8(value);
  WriteCounted(AsBytes(encoded));
  return static_cast<int>(encoded.size()) + 4;
}

std::optional<std::u16string> ByteArray::ReadUTF8String() {
  const int count = ReadInt();
  // Compared with the whole length, not with what is left: at a length of 20 and a cursor of 14, a
  // count of 10 is padded and 21 gives none. The cursor stays behind the count.
  if (count > _length) return std::nullopt;
  return ToUtf16(AsText(ReadBytes(CheckedCount(count))));
}

std::u16string ByteArray::ReadMapResString() { return ToUtf16(FromAscii(ReadBytes(ReadByte()))); }

std::u16string ByteArray::ReadStringWithXOR() {
  const int count = CheckedCount(ReadInt());
  // Taken straight from the storage, so a count that runs past it throws instead of being padded
  // as in the other counted reads.
  const MutableByteView text = Storage(_position, count);
  XorBytes(text, XORKey);
  _position += count;
  return sEncoding().GetString(text);
}

void ByteArray::WriteField(ByteView encoded, int size) {
  if (std::ssize(encoded) > size) throw ArgumentError("the text does not fit a field of " + std::to_string(size));
  WriteBytes(encoded, size);
}

// Ends the text at the first zero unit, or at the field's end if there is none. Stepping by whole
// units keeps the zero high byte of a UTF-16 letter, as in 41 00, from ending it. The cursor still
// passes the whole field: from 10, a field of 8 leaves it at 18.
Bytes ByteArray::ReadField(int size, int unitSize) {
  const std::int64_t start = _position;
  for (std::int64_t offset = 0; offset + unitSize <= size; offset += unitSize) {
    const ByteView unit = Storage(start + offset, unitSize);
    if (unit.front() != 0 || unit.back() != 0) continue;
    const auto end = static_cast<int>(CheckedSize(start + size));
    Bytes text = ReadBytes(static_cast<int>(offset));
    _position = end;
    return text;
  }
  return ReadBytes(size);
}

void ByteArray::WriteString(RequiredTextView value, int size) { WriteField(sEncoding().GetBytes(value), size); }
std::u16string ByteArray::ReadString(int len) { return sEncoding().GetString(ReadField(len, 1)); }

void ByteArray::WriteMsgString(RequiredTextView value, int size) { WriteField(AsUtf16Bytes(value), size); }
std::u16string ByteArray::ReadMsgString(int len) { return FromUtf16Bytes(ReadField(len, 2)); }

void ByteArray::XOREncrypt() { XorBytes(Storage(0, _position), XORKey); }

ByteArray& ByteArray::sharedByteArray() { return ProcessWide<ByteArray>(); }

MutableByteView ByteArray::GetSharedBytes(std::int64_t size) {
  struct Scratch {
    Bytes bytes = Bytes(1024);
  };
  Bytes& bytes = ProcessWide<Scratch>().bytes;
  if (std::ssize(bytes) < size) {
    // With 1024 bytes held, a request for 3000 is short by 1976, which rounds up to 2048 and gives
    // 3072. The old contents are not carried over.
    const std::size_t shortfall = CheckedSize(size) - bytes.size();
    bytes = Bytes(bytes.size() + std::bit_ceil(std::max<std::size_t>(shortfall, 256)));
  }
  return bytes;
}

void ByteArray::CopyStream(std::istream& input, std::ostream& output) {
  std::array<char, 1024> chunk{};
  while (input.read(chunk.data(), chunk.size()).gcount() > 0) output.write(chunk.data(), input.gcount());
  // Reaching the end sets the input's fail bit too, so only `bad` tells a real error. Flushing
  // brings out errors in buffered output.
  if (!output.flush() || input.bad()) throw IoError("cannot copy the stream");
}

bool ByteArray::IsAssetBundleHeader(ByteView buffer) {
  return IsMixAssetBundleHeader(buffer) || AsText(buffer).starts_with(format_keys::kBundleSignature);
}

}  // namespace quar
