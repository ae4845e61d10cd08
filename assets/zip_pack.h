#pragma once

#include "platform/base/bytes.h"
#include "platform/system/zip_reader.h"

namespace quar {

/// A zip archive followed by a 16-bit count of its files, with the head of the whole scrambled.
class ZipPack {
 public:
  /// Scrambles and unscrambles alike.
  static void ToggleScramble(MutableByteView pack);

  /// Too few bytes are an `OutOfRangeError`, a damaged archive an `IoError`.
  explicit ZipPack(Bytes stored);

  /// What the pack claims, which need not be true.
  int StoredCount() const { return m_storedCount; }
  ZipReader& Archive() { return m_archive; }

 private:
  Bytes m_bytes;
  int m_storedCount;
  ZipReader m_archive;
};

}  // namespace quar
