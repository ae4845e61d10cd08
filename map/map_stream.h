#pragma once

#include "platform/base/bytes.h"

namespace quar {

/// What the map reader and writer have in common: a buffer, how much of it counts, and a cursor. One thread at a time
/// may use a stream. Wherever the cursor is moved to, nothing outside the buffer is touched.
class MapStream {
 public:
  /// Zeroes the bytes that count, also in an array that the caller shares, and drops the buffer.
  void Close();

  const SharedBytes& GetData() const { return m_pData; }
  /// The cursor: how much has been read or written.
  int GetLength() const { return static_cast<int>(m_nCurPosi); }

  /// False, and no move, for a position outside the bytes that count.
  bool Seek(int posi);
  /// Moving beyond them is an `Error`, and the cursor stays moved.
  void IncPosi(int length);

 protected:
  /// A length that the array does not have is an `OutOfRangeError`.
  void Bind(SharedBytes data, int length);
  MutableByteView Counted() const { return m_pData ? Slice(*m_pData, 0, m_nLength) : MutableByteView(); }

  SharedBytes m_pData;
  int m_nLength = 0;
  std::int64_t m_nCurPosi = 0;
};

}  // namespace quar
