/*
 * Converts text between UTF-8, UTF-16 and raw bytes, putting a replacement character where the
 * input is ill-formed instead of reporting an error. The UTF-8 form of `LowerCase` runs through
 * both converters, so it repairs its text as well, and `FromUtf16Bytes` is `AssignUtf16Bytes` on a
 * new string.
 */
#include "platform/unicode.h"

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
  std::string repaired;
  if (!utf8::is_valid(utf8.begin(), utf8.end())) {
    utf8::replace_invalid(utf8.begin(), utf8.end(), std::back_inserter(repaired), kReplacement);
    // The view now refers to `repaired`, which is why that string is declared outside this block.
    utf8 = repaired;
  }
  std::u16string text;
  // Enough for any input: no UTF-8 sequence yields more UTF-16 units than it has bytes.
  text.reserve(utf8.size());
  utf8::unchecked::utf8to16(utf8.begin(), utf8.end(), std::back_inserter(text));
  return text;
}

std::string ToUtf8(std::u16string_view utf16) {
  std::string text;
  text.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t point = utf16[i];
    if (IsHighSurrogate(point) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
      // `++i` consumes the low half too: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      point = 0x10000 + ((point & 0x3FF) << 10) + (utf16[++i] & 0x3FFU);
    } else if (IsHighSurrogate(point) || IsLowSurrogate(point)) {
      point = kReplacement;
    }
    utf8::unchecked::append(point, std::back_inserter(text));
  }
  return text;
}

void AssignUtf16Bytes(std::u16string& text, ByteView bytes) {
  // Rounds up: 5 bytes make 3 units, the last one half filled until it is replaced below.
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
  // Made once, on first need; without this locale, units beyond ASCII stay as they are.
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return unicode != nullptr ? static_cast<char16_t>(towlower_l(unit, unicode)) : unit;
}

std::string LowerCase(std::string_view utf8) {
  std::u16string text = ToUtf16(utf8);
  for (char16_t& unit : text) unit = LowerCase(unit);
  return ToUtf8(text);
}

}  // namespace quar
