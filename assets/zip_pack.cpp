/*
 * Restores the plain bytes of a stored pack once, at construction, then reads the count from the
 * last two bytes and opens the archive on all before them.
 */
#include "assets/zip_pack.h"

#include <algorithm>

#include "platform/base/byte_reader.h"
#include "platform/system/format_keys.h"

namespace quar {
namespace {

Bytes Unscrambled(Bytes pack) {
  ZipPack::ToggleScramble(pack);
  return pack;
}

}  // namespace

void ZipPack::ToggleScramble(MutableByteView pack) {
  XorBytes(pack.first(std::min<std::size_t>(pack.size(), 1024)), format_keys::kZipPackHead);
  // A pack of 256 bytes or more trades its first byte with byte 128, one of 10 bytes with byte 5.
  if (pack.size() >= 2) std::swap(pack[0], pack[std::min<std::size_t>(pack.size(), 256) / 2]);
}

ZipPack::ZipPack(Bytes stored)
    : m_bytes(Unscrambled(std::move(stored))),
      m_storedCount(ByteReader(m_bytes, std::ssize(m_bytes) - 2).Read<std::uint16_t>()),
      m_archive(ByteView(m_bytes).first(m_bytes.size() - 2)) {}

}  // namespace quar
