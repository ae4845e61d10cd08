/*
 * Scrambled data is a length byte followed by the flag name and the payload, both passed through a
 * substitution table. Decoding recognises this head, drops it and applies the inverse table, and
 * the text forms add UTF-8 and Base64 around that.
 */
#include "core/quar_crypt_utils.h"

#include <algorithm>

#include "platform/system/digest.h"
#include "platform/system/format_keys.h"
#include "platform/text/unicode.h"

namespace quar {
namespace {

constexpr auto& keytbl = format_keys::kSubstitution;

// Built by swapping index and entry: if `keytbl[5]` were 9, entry 9 here would be 5.
constexpr auto m_keytblMap = [] {
  std::array<std::uint8_t, 256> inverse{};
  for (std::size_t value = 0; value < keytbl.size(); ++value) inverse[keytbl[value]] = static_cast<std::uint8_t>(value);
  return inverse;
}();

// The length byte and the 12 characters of the flag name make 13.
constexpr std::size_t kHeadSize = 1 + QuarCryptUtils::FLAG_NAME.size();

}  // namespace

Bytes QuarCryptUtils::Encode(ByteView bytes) {
  Bytes blob = {FLAG_NAME.size()};
  Append(blob, AsBytes(FLAG_NAME));
  Append(blob, bytes);
  // The length byte is skipped and stays a plain 12.
  for (std::uint8_t& byte : std::span(blob).subspan(1)) byte = keytbl[byte];
  return blob;
}

// Encoding nothing yields just the head, which serves as the prefix to look for.
bool QuarCryptUtils::IsEncrypted(ByteView bytes) { return AsText(bytes).starts_with(AsText(Encode({}))); }

Bytes QuarCryptUtils::Decode(Bytes bytes) {
  if (!IsEncrypted(bytes)) return bytes;
  bytes.erase(bytes.begin(), bytes.begin() + kHeadSize);
  for (std::uint8_t& byte : bytes) byte = m_keytblMap[byte];
  return bytes;
}

std::u16string QuarCryptUtils::EncodeString(std::u16string_view str) {
  return ToUtf16(ToBase64(Encode(AsBytes(ToUtf8(str)))));
}

std::u16string QuarCryptUtils::DecodeString(std::u16string_view str) {
  std::string text = ToUtf8(str);
  std::ranges::replace(text, '-', '+');
  std::ranges::replace(text, '_', '/');
  return ToUtf16(AsText(Decode(FromBase64(std::move(text)))));
}

}  // namespace quar
