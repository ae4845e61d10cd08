#pragma once

#include <array>
#include <string>

#include "platform/bytes.h"

namespace quar {

using Md5Digest = std::array<std::uint8_t, 16>;

Md5Digest Md5(ByteView bytes);

/// 32 lower-case hexadecimal digits.
std::string Md5Hex(ByteView bytes);

/// The CRC of IEEE 802.3 and zlib.
std::uint32_t Crc32(ByteView bytes);

/// The standard alphabet, padded with "=".
std::string ToBase64(ByteView bytes);

/// White space is skipped. Any other stray character, or missing padding, is a `FormatError`.
Bytes FromBase64(std::string text);

}  // namespace quar
