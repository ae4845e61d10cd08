#include "platform/text/unicode.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <iterator>

#include <utf8.h>

namespace quar {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) { return (unit & 0xFC00) == 0xD800; }
bool IsLowSurrogate(char32_t unit) { return (unit & 0xFC00) == 0xDC00; }

}  // namespace

std::u16string ToUtf16(std::string_view utf8) {
  std::u16string text;
  text.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<std::uint8_t>(utf8[at++]);
    if (lead < 0x80) {
      text += static_cast<char16_t>(lead);
      continue;
    }
    // The well-formed sequences of the Unicode Standard: how many bytes follow the lead, and the range of the first of
    // them, which excludes overlong forms, surrogates and points beyond U+10FFFF. Every later one is 80 to BF.
    int trailing = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      trailing = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      trailing = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      trailing = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    char32_t point = lead & (0x3FU >> trailing);
    for (; trailing > 0 && at < utf8.size(); --trailing, low = 0x80, high = 0xBF) {
      const auto next = static_cast<std::uint8_t>(utf8[at]);
      if (next < low || next > high) break;
      point = point << 6 | (next & 0x3FU);
      ++at;
    }
    // A sequence cut short is one maximal ill-formed subpart: it gives one replacement, and the byte that broke it
    // starts afresh. A byte that can begin nothing is a subpart of its own.
    if (trailing > 0 || lead < 0xC2 || lead > 0xF4) {
      text += kReplacement;
    } else if (point >= 0x10000) {
      text += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
    } else {
      text += static_cast<char16_t>(point);
    }
  }
  return text;
}

std::string ToUtf8(std::u16string_view utf16) {
  std::string text;
  text.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t point = utf16[i];
    if (IsHighSurrogate(point) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
      point = 0x10000 + ((point & 0x3FF) << 10) + (utf16[++i] & 0x3FFU);
    } else if (IsHighSurrogate(point) || IsLowSurrogate(point)) {
      point = kReplacement;
    }
    utf8::unchecked::append(point, std::back_inserter(text));
  }
  return text;
}

void AssignUtf16Bytes(std::u16string& text, ByteView bytes) {
  text.resize((bytes.size() + 1) / 2);
  std::ranges::copy(bytes, reinterpret_cast<std::uint8_t*>(text.data()));
  if (bytes.size() % 2 != 0) text.back() = kReplacement;
}

std::u16string FromUtf16Bytes(ByteView bytes) {
  std::u16string text;
  AssignUtf16Bytes(text, bytes);
  return text;
}

std::string FromAscii(ByteView bytes) {
  std::string text(AsText(bytes));
  std::ranges::replace_if(text, [](char c) { return static_cast<unsigned char>(c) > 0x7F; }, '?');
  return text;
}

char16_t LowerCase(char16_t unit) {
  if (unit < 0x80) return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return unicode != nullptr ? static_cast<char16_t>(towlower_l(unit, unicode)) : unit;
}

std::string LowerCase(std::string_view utf8) {
  std::u16string text = ToUtf16(utf8);
  for (char16_t& unit : text) unit = LowerCase(unit);
  return ToUtf8(text);
}

}  // namespace quar
