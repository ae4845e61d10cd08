#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/base/bytes.h"

struct evp_md_ctx_st;

namespace quar {

using Md5Digest = std::array<std::uint8_t, 16>;

Md5Digest Md5(ByteView bytes);

/// The MD5 digest of bytes that come in pieces. One thread at a time.
class Md5Hasher {
 public:
  Md5Hasher();

  void Add(ByteView bytes);
  /// The digest of all that was added. Nothing may be added afterwards.
  Md5Digest Finish();

 private:
  std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> m_context;
};

/// 32 lower-case hexadecimal digits.
std::string Md5Hex(ByteView bytes);

/// The CRC of IEEE 802.3 and zlib.
std::uint32_t Crc32(ByteView bytes);

/// The standard alphabet, padded with "=".
std::string ToBase64(ByteView bytes);

/// White space is skipped. Any other stray character, or missing padding, is a `FormatError`.
Bytes FromBase64(std::string text);

}  // namespace quar
