#pragma once

#include <array>

#include "core/encoding.h"

namespace quar {

/// Windows code page 936 with its best-fit substitutes: the 8-bit text form of all our data. Whatever has no mapping
/// becomes "?" in either direction; only U+FFFF, which lies beyond the table, is an `OutOfRangeError`.
class GB2312 final : public Encoding {
 public:
  static constexpr char16_t LEAD_BYTE_CHAR = 0xFFFE;

  /// Decodes a text that arrives in pieces: a lead byte at the end of one piece waits for the next.
  class GB2312Decoder {
   public:
    /// Counting carries a lead byte over just as decoding does, so do not do both with one decoder.
    int GetCharCount(ByteView bytes, int index, int count);
    int GetChars(ByteView bytes, int byteIndex, int byteCount, std::span<char16_t> chars, int charIndex);

   private:
    std::u16string Decode(ByteView piece);

    std::uint8_t pendingByte = 0;
  };

  int GetCharCount(ByteView bytes, int index, int count) const;
  /// Returns the number of characters written.
  int GetChars(ByteView bytes, int byteIndex, int byteCount, std::span<char16_t> chars, int charIndex) const;

  /// Decodes into the instance's work buffer and returns all of that buffer, of which the first `CharCount` characters
  /// count. They are valid until the next such call, so one thread at a time.
  std::span<const char16_t> GetChars(ByteView bytes, int index, int count);
  std::span<const char16_t> GetChars(ByteView bytes) { return GetChars(bytes, 0, static_cast<int>(bytes.size())); }
  int CharCount() const { return m_charCnt; }

  int GetMaxByteCount(int charCount) const;
  int GetMaxCharCount(int byteCount) const;

 private:
  using Table = std::array<std::uint16_t, 65535>;

  /// By UTF-16 unit: a code of one byte or two, or 0 for none. Both tables are generated during the build.
  static const Table unicode_gb2312;
  /// By byte, or by lead byte and trail byte: a UTF-16 unit, or `LEAD_BYTE_CHAR`.
  static const Table gb2312_unicode;

  static std::uint16_t CodeOf(char16_t unit);
  static bool DecodeWhole(ByteView bytes, auto emit);
  static void DecodeEach(ByteView bytes, auto emit);

  int CountBytes(std::u16string_view text) const override;
  void Encode(std::u16string_view text, MutableByteView to) const override;
  std::u16string Decode(ByteView bytes) const override;

  std::vector<char16_t> m_sharedChars = std::vector<char16_t>(1024);
  int m_charCnt = 0;
};

}  // namespace quar
