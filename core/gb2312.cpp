#include "core/gb2312.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/base/errors.h"

namespace quar {

/// Emits every whole character. Returns false when a lead byte is left over at the end.
bool GB2312::DecodeWhole(ByteView bytes, auto emit) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::size_t first = bytes[i];
    char16_t unit = gb2312_unicode[first];
    if (unit == LEAD_BYTE_CHAR) {
      if (++i == bytes.size()) return false;
      unit = gb2312_unicode[first << 8 | bytes[i]];
    }
    emit(unit);
  }
  return true;
}

/// Emits every character, and "?" for a lead byte left over at the end.
void GB2312::DecodeEach(ByteView bytes, auto emit) {
  if (!DecodeWhole(bytes, emit)) emit(u'?');
}

std::uint16_t GB2312::CodeOf(char16_t unit) {
  if (unit >= unicode_gb2312.size()) throw OutOfRangeError("U+FFFF is not a character");
  const std::uint16_t code = unicode_gb2312[unit];
  return code == 0 && unit != 0 ? '?' : code;
}

int GB2312::CountBytes(std::u16string_view text) const {
  int count = 0;
  for (const char16_t unit : text) count += CodeOf(unit) > 0xFF ? 2 : 1;
  return count;
}

void GB2312::Encode(std::u16string_view text, MutableByteView to) const {
  auto next = to.begin();
  for (const char16_t unit : text) {
    const std::uint16_t code = CodeOf(unit);
    if (code > 0xFF) *next++ = static_cast<std::uint8_t>(code >> 8);
    *next++ = static_cast<std::uint8_t>(code);
  }
}

std::u16string GB2312::Decode(ByteView bytes) const {
  std::u16string text(bytes.size(), 0);
  char16_t* next = text.data();
  DecodeEach(bytes, [&](char16_t unit) { *next++ = unit; });
  text.resize(static_cast<std::size_t>(next - text.data()));
  return text;
}

int GB2312::GetCharCount(ByteView bytes, int index, int count) const {
  int characters = 0;
  DecodeEach(Slice(bytes, index, count), [&](char16_t) { ++characters; });
  return characters;
}

int GB2312::GetChars(ByteView bytes, int byteIndex, int byteCount, std::span<char16_t> chars, int charIndex) const {
  const int count = GetCharCount(bytes, byteIndex, byteCount);
  auto next = Slice(chars, charIndex, count).begin();
  DecodeEach(Slice(bytes, byteIndex, byteCount), [&](char16_t unit) { *next++ = unit; });
  return count;
}

std::span<const char16_t> GB2312::GetChars(ByteView bytes, int index, int count) {
  const auto needed = static_cast<std::size_t>(GetCharCount(bytes, index, count));
  if (m_sharedChars.size() < needed) m_sharedChars = std::vector<char16_t>(WorkBufferSize(needed));
  m_charCnt = GetChars(bytes, index, count, m_sharedChars, 0);
  return m_sharedChars;
}

int GB2312::GetMaxByteCount(int charCount) const {
  if (charCount < 0 || charCount >= (1 << 30) - 1) throw OutOfRangeError("charCount");
  return (charCount + 1) * 2;
}

int GB2312::GetMaxCharCount(int byteCount) const {
  if (byteCount < 0 || byteCount > std::numeric_limits<int>::max() - 3) throw OutOfRangeError("byteCount");
  return byteCount + 3;
}

std::u16string GB2312::GB2312Decoder::Decode(ByteView piece) {
  Bytes bytes = ToBytes(piece);
  if (pendingByte != 0) bytes.insert(bytes.begin(), pendingByte);
  std::u16string text;
  pendingByte = DecodeWhole(bytes, [&](char16_t unit) { text += unit; }) ? 0 : bytes.back();
  return text;
}

int GB2312::GB2312Decoder::GetCharCount(ByteView bytes, int index, int count) {
  return static_cast<int>(Decode(Slice(bytes, index, count)).size());
}

int GB2312::GB2312Decoder::GetChars(ByteView bytes, int byteIndex, int byteCount, std::span<char16_t> chars,
                                    int charIndex) {
  const std::u16string text = Decode(Slice(bytes, byteIndex, byteCount));
  std::ranges::copy(text, Slice(chars, charIndex, std::ssize(text)).begin());
  return static_cast<int>(text.size());
}

}  // namespace quar
