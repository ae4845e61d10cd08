#pragma once

#include <string>
#include <string_view>

#include "platform/base/bytes.h"

namespace quar {

/// `size` rounded up to whole blocks of 1024, the steps in which shared work buffers grow.
constexpr std::size_t WorkBufferSize(std::size_t size) { return (size + 1023) / 1024 * 1024; }

/// A way to write game text as bytes. The const operations may be used by any number of threads.
///
/// An encoding defines the three private operations; every public one is built on them.
class Encoding {
 public:
  virtual ~Encoding() = default;

  int GetByteCount(std::u16string_view text) const { return CountBytes(text); }
  std::u16string GetString(ByteView bytes) const { return Decode(bytes); }
  Bytes GetBytes(std::u16string_view text) const;

  /// Encodes into the instance's work buffer and returns all of that buffer, of which the first `length` bytes count.
  /// They are valid until the next such call, so one thread at a time.
  ByteView GetBytes(std::u16string_view text, int& length);

  // The same on a part of the source. A part outside it, or a destination too short, is an `OutOfRangeError`.
  int GetByteCount(std::u16string_view text, int index, int count) const;
  std::u16string GetString(ByteView bytes, int index, int count) const;
  /// Returns the number of bytes written.
  int GetBytes(std::u16string_view text, int charIndex, int charCount, MutableByteView bytes, int byteIndex) const;

 private:
  virtual int CountBytes(std::u16string_view text) const = 0;
  /// `to` has exactly `CountBytes(text)` bytes.
  virtual void Encode(std::u16string_view text, MutableByteView to) const = 0;
  virtual std::u16string Decode(ByteView bytes) const = 0;

  Bytes m_sharedBytes = Bytes(1024);
};

/// UTF-16LE without a byte-order mark: the form of the strings in network messages.
class QuarUnicodeEncoding final : public Encoding {
 private:
  int CountBytes(std::u16string_view text) const override;
  void Encode(std::u16string_view text, MutableByteView to) const override;
  std::u16string Decode(ByteView bytes) const override;
};

}  // namespace quar
