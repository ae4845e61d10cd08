#include "platform/text/number_text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>  // newlocale, for the fallback below
#include <cstdlib>  // strtod_l

#include <fmt/core.h>

#include "platform/base/errors.h"

namespace quar {
namespace detail {
namespace {

constexpr std::string_view kSpace = " \t\n\v\f\r";

std::string_view WithoutSpace(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(kSpace), text.size()));
  return text.substr(0, text.find_last_not_of(kSpace) + 1);
}

/// Removes a sign and says whether it was a minus.
bool TakeSign(std::string_view& text) {
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  return negative;
}

template <class T>
ParseOutcome ParseMagnitude(std::string_view text, T& value, auto... base) {
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base...);
  if (text.starts_with('-') || stop != end || error == std::errc::invalid_argument) return ParseOutcome::Malformed;
  return error == std::errc() ? ParseOutcome::Ok : ParseOutcome::TooLarge;
}

#if defined(__cpp_lib_to_chars)
template <std::floating_point T>
ParseOutcome ParseRealMagnitude(std::string_view text, T& value) {
  return ParseMagnitude(text, value);
}
#else
/// libc++ before 20, Android's among them, has no `from_chars` for real numbers. `strtod` in the "C" locale reads the
/// same texts to the same values once what it takes beyond `from_chars` is refused: leading space, a sign (the caller
/// took one already) and hexadecimal. Its ERANGE means what `from_chars` refuses only when the result is infinite or
/// zero: `from_chars` gives a subnormal one as it is.
template <std::floating_point T>
ParseOutcome ParseRealMagnitude(std::string_view text, T& value) {
  const bool refused = text.empty() || text[0] == '+' || text[0] == '-' ||
                       kSpace.find(text[0]) != std::string_view::npos || text.starts_with("0x") ||
                       text.starts_with("0X");
  if (refused) return ParseOutcome::Malformed;

  static const locale_t kCLocale = newlocale(LC_ALL_MASK, "C", locale_t());
  const std::string terminated(text);
  char* stop = nullptr;
  errno = 0;
  T read = 0;
  if constexpr (std::is_same_v<T, float>) {
    read = strtof_l(terminated.c_str(), &stop, kCLocale);
  } else if constexpr (std::is_same_v<T, double>) {
    read = strtod_l(terminated.c_str(), &stop, kCLocale);
  } else {
    read = strtold_l(terminated.c_str(), &stop, kCLocale);
  }
  if (stop != terminated.data() + terminated.size()) return ParseOutcome::Malformed;
  if (errno == ERANGE && (std::isinf(read) || read == 0)) return ParseOutcome::TooLarge;
  value = read;
  return ParseOutcome::Ok;
}
#endif

template <std::integral T>
ParseOutcome ParseTrimmed(std::string_view text, int base, T& value) {
  const bool negative = base == 10 && TakeSign(text);
  std::uint64_t magnitude = 0;
  if (const auto outcome = ParseMagnitude(text, magnitude, base); outcome != ParseOutcome::Ok) return outcome;

  const auto highest = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
  const std::uint64_t deepest = std::is_signed_v<T> ? highest + 1 : 0;
  if (magnitude > (negative ? deepest : highest)) return ParseOutcome::TooLarge;
  value = static_cast<T>(negative ? 0 - magnitude : magnitude);
  return ParseOutcome::Ok;
}

template <std::floating_point T>
ParseOutcome ParseTrimmed(std::string_view text, int /*base*/, T& value) {
  const bool negative = TakeSign(text);
  ParseOutcome outcome = ParseRealMagnitude(text, value);
  // `from_chars` also refuses a number that is too small, which we read as zero.
  if (long double wide = 0;
      outcome == ParseOutcome::TooLarge && ParseRealMagnitude(text, wide) == ParseOutcome::Ok && wide < 1) {
    value = 0;
    outcome = ParseOutcome::Ok;
  }
  if (negative) value = -value;
  return outcome;
}

ParseOutcome ParseTrimmed(std::string_view text, int /*base*/, bool& value) {
  const std::string word = LowerCase(text);
  value = word == "true";
  return value || word == "false" ? ParseOutcome::Ok : ParseOutcome::Malformed;
}

std::string RealText(std::floating_point auto value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  return fmt::format("{}", value);
}

}  // namespace

template <Number T>
ParseOutcome ParseNumber(std::string_view text, int base, T& value) {
  return ParseTrimmed(WithoutSpace(text), base, value);
}

template ParseOutcome ParseNumber(std::string_view, int, bool&);
template ParseOutcome ParseNumber(std::string_view, int, std::uint8_t&);
template ParseOutcome ParseNumber(std::string_view, int, std::int16_t&);
template ParseOutcome ParseNumber(std::string_view, int, std::uint16_t&);
template ParseOutcome ParseNumber(std::string_view, int, std::int32_t&);
template ParseOutcome ParseNumber(std::string_view, int, std::uint32_t&);
template ParseOutcome ParseNumber(std::string_view, int, std::int64_t&);
template ParseOutcome ParseNumber(std::string_view, int, std::uint64_t&);
template ParseOutcome ParseNumber(std::string_view, int, float&);
template ParseOutcome ParseNumber(std::string_view, int, double&);

void ThrowUnparsed(ParseOutcome outcome, std::string_view text) {
  if (outcome == ParseOutcome::TooLarge) throw OverflowError(fmt::format("'{}' is out of range", text));
  throw FormatError(fmt::format("'{}' is not a number", text));
}

}  // namespace detail

std::string NumberText(float value) { return detail::RealText(value); }
std::string NumberText(double value) { return detail::RealText(value); }

std::string GeneralText(float value, int digits) {
  // fmt's exponent has the sign and the two digits already; "NaN" and "Infinity" have no "e".
  std::string text = digits > 0 && std::isfinite(value) ? fmt::format("{:.{}g}", value, digits) : NumberText(value);
  std::ranges::replace(text, 'e', 'E');
  return text;
}

}  // namespace quar
