#include "core/encoding.h"

#include <algorithm>

#include "platform/text/unicode.h"

namespace quar {

Bytes Encoding::GetBytes(std::u16string_view text) const {
  Bytes bytes(static_cast<std::size_t>(GetByteCount(text)));
  Encode(text, bytes);
  return bytes;
}

ByteView Encoding::GetBytes(std::u16string_view text, int& length) {
  length = GetByteCount(text);
  if (std::ssize(m_sharedBytes) < length) m_sharedBytes = Bytes(WorkBufferSize(static_cast<std::size_t>(length)));
  Encode(text, Slice(m_sharedBytes, 0, length));
  return m_sharedBytes;
}

int Encoding::GetByteCount(std::u16string_view text, int index, int count) const {
  return GetByteCount(SliceText(text, index, count));
}

std::u16string Encoding::GetString(ByteView bytes, int index, int count) const {
  return GetString(Slice(bytes, index, count));
}

int Encoding::GetBytes(std::u16string_view text, int charIndex, int charCount, MutableByteView bytes,
                       int byteIndex) const {
  const std::u16string_view part = SliceText(text, charIndex, charCount);
  const int count = GetByteCount(part);
  Encode(part, Slice(bytes, byteIndex, count));
  return count;
}

int QuarUnicodeEncoding::CountBytes(std::u16string_view text) const { return static_cast<int>(text.size() * 2); }

void QuarUnicodeEncoding::Encode(std::u16string_view text, MutableByteView to) const {
  std::ranges::copy(AsUtf16Bytes(text), to.begin());
}

std::u16string QuarUnicodeEncoding::Decode(ByteView bytes) const { return FromUtf16Bytes(bytes); }

}  // namespace quar
