#pragma once

#include <string>
#include <string_view>

#include "platform/system/digest.h"
#include "platform/text/unicode.h"

namespace quar {

/// The CRC of IEEE 802.3 and zlib.
struct CRC32 {
  static std::uint32_t GetCRC32(ByteView bytes) { return Crc32(bytes); }
  /// Of the text's UTF-8.
  static std::uint32_t GetCRC32(std::u16string_view str) { return Crc32(AsBytes(ToUtf8(str))); }
};

struct FileToCRC32 {
  /// Upper-case hexadecimal without leading zeros; "-" for a file that is missing or has 50 MiB or more.
  static std::string GetFileCRC32(const std::string& filePath);
};

}  // namespace quar
