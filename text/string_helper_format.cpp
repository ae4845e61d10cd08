/*
 * Writes numbers and colours as text, and reads colours and clock times from it. Small numbers
 * come from tables built on first use, while others go through one formatter that also writes the
 * colour components. The date and the time of a clock text pass through the same strict number
 * reader, whose empty list means failure.
 */
#include <algorithm>
#include <array>
#include <chrono>

#include <fmt/core.h>

#include "platform/text/string_tools.h"
#include "text/string_helper.h"

namespace quar {
namespace {

using Text = StringHelper::Text;
using TextView = StringHelper::TextView;

std::string Grouped(std::string digits) {
  // Working from the right keeps the positions still to come valid: 1234567 becomes 1234,567 and
  // then 1,234,567.
  for (auto at = std::ssize(digits) - 3; at > 0; at -= 3) digits.insert(digits.begin() + at, ',');
  return digits;
}

std::string Decimals(std::size_t count) { return count == 0 ? "" : "." + std::string(count, '0'); }

/// With an exponent when there are more digits than `precision`, rounded half up.
std::string General(const std::string& digits, std::size_t precision, char exponentLetter) {
  if (precision == 0 || precision >= digits.size()) return digits;
  std::string kept = NumberText(Parse<std::int64_t>(digits.substr(0, precision)) + (digits[precision] >= '5' ? 1 : 0));
  // A carry lengthens the kept digits and so raises the exponent, which is why it is taken before
  // the zeros are cut. With precision 3, 12345 gives 1.23E+04, while 9996 rounds to 1000 and gives
  // 1E+04.
  const std::size_t exponent = digits.size() - precision + kept.size() - 1;
  kept.erase(kept.find_last_not_of('0') + 1);
  if (kept.size() > 1) kept.insert(1, ".");
  return fmt::format("{}{}+{:02}", kept, exponentLetter, exponent);
}

std::string FormatNumber(int number, const std::string& format) {
  const std::string sign = number < 0 ? "-" : "";
  const std::string digits = NumberText(std::abs(std::int64_t{number}));
  const auto padded = [&](std::size_t width) { return fmt::format("{}{:0>{}}", sign, digits, width); };
  if (format.find_first_not_of("0#") == std::string::npos) {
    // The width counts from the first 0, so "#00" writes 7 as 07 and "###" pads nothing. An empty
    // format also ends here, which front() below relies on.
    return padded(format.size() - std::min(format.find('0'), format.size()));
  }

  if (format.size() <= 3 && format.find_first_not_of("0123456789", 1) == std::string::npos) {
    const std::optional<std::size_t> precision = TryParse<std::size_t>(format.substr(1));
    switch (format.front()) {
      case 'D':
      case 'd': return padded(precision.value_or(0));
      case 'N':
      case 'n': return sign + Grouped(digits) + Decimals(precision.value_or(2));
      case 'F':
      case 'f': return sign + digits + Decimals(precision.value_or(2));
      // The number is written as its 32-bit pattern without the sign, so -1 gives FFFFFFFF.
      case 'X': return fmt::format("{:0{}X}", static_cast<std::uint32_t>(number), precision.value_or(0));
      case 'x': return fmt::format("{:0{}x}", static_cast<std::uint32_t>(number), precision.value_or(0));
      case 'G': return sign + General(digits, precision.value_or(0), 'E');
      case 'g': return sign + General(digits, precision.value_or(0), 'e');
      default: break;
    }
  }
  throw FormatError("'" + format + "' is not a number format");
}

/// The numbers between the separators; empty when any piece is something else.
std::vector<int> NumbersIn(TextView text, TextView separator) {
  std::vector<int> numbers;
  for (const TextView piece : SplitAt(text, separator)) {
    // Four digits at most, so the parse cannot overflow.
    if (piece.empty() || piece.size() > 4 || piece.find_first_not_of(u"0123456789") != TextView::npos) return {};
    numbers.push_back(Parse<int>(piece));
  }
  return numbers;
}

/// Year, month and day, or month, day and year as the invariant culture writes a date; "-" or "/" between them.
bool IsDate(TextView text) {
  std::vector<int> parts = NumbersIn(ReplaceAll(text, u"/", u"-"), u"-");
  if (parts.size() != 3) return false;
  // Month, day and year are recognized by a last part above 31: 03/05/2026 becomes 2026, 3, 5.
  if (parts[0] <= 12 && parts[2] > 31) std::ranges::rotate(parts, parts.begin() + 2);
  // The ranges are checked first because chrono guarantees nothing for a month or day above 255;
  // ok() then refuses days such as 30 February.
  return parts[1] <= 12 && parts[2] <= 31 && (std::chrono::year(parts[0]) / parts[1] / parts[2]).ok();
}

/// The texts of 0 to 100 and of the clock fields 00 to 99, made once: user interfaces ask for them every frame.
template <std::size_t kCount, int kDigits>
const Text& Cached(int number) {
  static const std::array<Text, kCount> texts = [] {
    std::array<Text, kCount> made;
    for (std::size_t n = 0; n < kCount; ++n) made[n] = ToUtf16(fmt::format("{:0{}}", n, kDigits));
    return made;
  }();
  return texts[static_cast<std::size_t>(number)];
}

float Channel(std::uint32_t bits, int shift) { return static_cast<float>((bits >> shift) & 0xFF) / 255; }

}  // namespace

Text StringHelper::GetIntString(int iNum, TextView strFormat) {
  return iNum >= 0 && iNum <= 100 ? Cached<101, 1>(iNum) : ToUtf16(FormatNumber(iNum, ToUtf8(strFormat)));
}

Text StringHelper::GetIntTime(int iNum, TextView strFormat) {
  return iNum >= 0 && iNum <= 99 ? Cached<100, 2>(iNum) : ToUtf16(FormatNumber(iNum, ToUtf8(strFormat)));
}

Text StringHelper::To0xFormat(int num) { return ToUtf16("0x" + FormatNumber(num, "X8")); }

std::int64_t StringHelper::FormatMultiThousandNum(std::int64_t num, std::uint8_t& valueType) {
  // 123456 gives 12 with type 1. Negative numbers fall below the threshold and stay as they are.
  valueType = num < oneHundredThousand ? 0 : 1;
  return valueType == 0 ? num : num / tenThousand;
}

int StringHelper::FormatMultiThousandNum(int num, std::uint8_t& valueType) {
  return static_cast<int>(FormatMultiThousandNum(std::int64_t{num}, valueType));
}

int StringHelper::FormatMultiThousandNum(float num, std::uint8_t& valueType) {
  return FormatMultiThousandNum(Truncate<int>(std::floor(num)), valueType);
}

int StringHelper::ConvertDateTime(TextView str) {
  str = Trim(str);
  const std::size_t dateEnd = str.find_last_of(u" T");
  if (dateEnd != TextView::npos && !IsDate(Trim(str.substr(0, dateEnd)))) return 0;

  // Without a date dateEnd is npos, and adding 1 wraps to 0, so the whole text is the time. 08:30
  // gives 8 * 3600 + 30 * 60 = 30600.
  std::vector<int> time = NumbersIn(str.substr(dateEnd + 1), u":");
  if (time.size() == 2) time.push_back(0);
  if (time.size() != 3 || time[0] > 23 || time[1] > 59 || time[2] > 59) return 0;
  return time[0] * 3600 + time[1] * 60 + time[2];
}

std::uint32_t StringHelper::GetColor(char16_t ch) { return TryParse<std::uint32_t>(TextView(&ch, 1), 16).value_or(0); }

Color StringHelper::ColorParse(TextView value) {
  const auto channel = [value](std::size_t at) {
    // An even length guarantees a second digit after the one at this position. "FF8000" gives 1,
    // 128 / 255 and 0, and the missing alpha is 1.
    return value.size() % 2 == 0 && at < value.size() ? static_cast<float>(GetColor(value[at], value[at + 1])) / 255
                                                      : 1;
  };
  return {channel(0), channel(2), channel(4), channel(6)};
}

Color StringHelper::HexNumberToColor(TextView strColor) {
  // Short text fills the low bits, so "FF" is opaque black.
  const std::uint32_t bits = TryParse<std::uint32_t>(strColor, 16).value_or(0);
  return {Channel(bits, 24), Channel(bits, 16), Channel(bits, 8), Channel(bits, 0)};
}

Color StringHelper::ReadColor(TextView strText, int offset, int width) {
  // Cut before the width is judged, so a span outside the text is an error even for a width that
  // gives black.
  const TextView digits = width > 0 ? SliceText(strText, offset, width) : TextView();
  std::uint32_t bits = 0;
  for (const char16_t digit : digits) bits = bits << 4 | GetColor(digit);
  if (width != 6 && width != 8) return {0, 0, 0, 1};
  return {Channel(bits, 16), Channel(bits, 8), Channel(bits, 0), width == 8 ? Channel(bits, 24) : 1};
}

Text StringHelper::ColorToString(Color color) {
  std::string text;
  // Opaque red comes out as ff00ff, since a zero takes one digit.
  for (const float part : {color.r, color.g, color.b, color.a}) text += FormatNumber(Truncate<int>(part * 255), "x");
  return ToUtf16(text);
}

}  // namespace quar
