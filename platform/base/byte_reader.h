#pragma once

#include "platform/base/bytes.h"

namespace quar {

/// A cursor over bytes from outside. Whatever would pass their end throws `OutOfRangeError` and leaves the cursor
/// where it was. It does not own the bytes.
class ByteReader {
 public:
  explicit ByteReader(ByteView bytes, std::int64_t position = 0) : m_bytes(bytes), m_position(position) {
    CheckRange(position, 0, bytes.size());
  }

  ByteView Take(std::int64_t count) {
    const ByteView taken = Slice(m_bytes, m_position, count);
    m_position += count;
    return taken;
  }

  template <Number T>
  T Read() {
    return LoadLittle<T>(Take(sizeof(T)).data());
  }

  /// Throws unless `count` items of at least `itemSize` bytes can follow. Call it before making room for them.
  void Expect(std::int64_t count, std::int64_t itemSize) const {
    CheckRange(m_position, count * itemSize, m_bytes.size());
  }

  std::int64_t Position() const { return m_position; }
  std::int64_t Remaining() const { return std::ssize(m_bytes) - m_position; }

 private:
  ByteView m_bytes;
  std::int64_t m_position;
};

}  // namespace quar
