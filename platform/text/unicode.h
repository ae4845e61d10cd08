#pragma once

#include <string>
#include <string_view>

#include "platform/base/bytes.h"

namespace quar {

/// System text to game text, the one UTF-8 decoder of the tree. Each maximal ill-formed subpart becomes one U+FFFD, as
/// the Unicode Standard recommends: "C0 AF" gives two, "E1 80 41" one and an "A".
std::u16string ToUtf16(std::string_view utf8);

/// Game text to system text. Lone surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view utf16);

/// The text as `ToUtf16` reads it, each maximal ill-formed subpart replaced by U+FFFD, for a reader that would refuse
/// the whole text for one bad byte.
inline std::string WellFormedUtf8(std::string_view utf8) { return ToUtf8(ToUtf16(utf8)); }

/// The text's own memory, which is UTF-16LE.
inline ByteView AsUtf16Bytes(std::u16string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size() * 2};
}

/// Replaces `text`, reusing its memory. Lone surrogates survive; an odd last byte becomes U+FFFD.
void AssignUtf16Bytes(std::u16string& text, ByteView bytes);
std::u16string FromUtf16Bytes(ByteView bytes);

/// The part of a UTF-16LE field before its first zero unit; the whole field when it has none.
inline ByteView UpToZeroUnit(ByteView field) {
  for (std::size_t at = 0; at + 1 < field.size(); at += 2) {
    if (LoadLittle<char16_t>(&field[at]) == 0) return field.first(at);
  }
  return field;
}

/// Bytes above 0x7F become "?".
std::string FromAscii(ByteView bytes);

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

inline ByteView WithoutUtf8Bom(ByteView bytes) {
  return AsText(bytes).starts_with(kUtf8Bom) ? bytes.subspan(kUtf8Bom.size()) : bytes;
}

/// The lower-case form by Unicode's one-to-one rules, whatever the process locale.
char16_t LowerCase(char16_t unit);
std::string LowerCase(std::string_view utf8);

}  // namespace quar
