#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/bytes.h"
#include "platform/text/unicode.h"

// Numbers as text and back, in one invariant culture whatever the process locale.
//
// A number may have white space around it and a sign. An integer is digits of its base (only base 10 takes a sign); a
// real is digits with an optional fraction and exponent, "NaN" or "Infinity"; a bool is "true" or "false" in any case.
namespace quar {
namespace detail {

enum class ParseOutcome { Ok, Malformed, TooLarge };

template <Number T>
ParseOutcome ParseNumber(std::string_view text, int base, T& value);
[[noreturn]] void ThrowUnparsed(ParseOutcome outcome, std::string_view text);

}  // namespace detail

template <Number T>
std::optional<T> TryParse(std::string_view text, int base = 10) {
  T value{};
  return detail::ParseNumber(text, base, value) == detail::ParseOutcome::Ok ? std::optional(value) : std::nullopt;
}

/// Throws `FormatError` for what is not a number and `OverflowError` for one that `T` cannot hold.
template <Number T>
T Parse(std::string_view text, int base = 10) {
  T value{};
  const detail::ParseOutcome outcome = detail::ParseNumber(text, base, value);
  if (outcome != detail::ParseOutcome::Ok) detail::ThrowUnparsed(outcome, text);
  return value;
}

template <Number T>
std::optional<T> TryParse(std::u16string_view text, int base = 10) {
  return TryParse<T>(ToUtf8(text), base);
}

template <Number T>
T Parse(std::u16string_view text, int base = 10) {
  return Parse<T>(ToUtf8(text), base);
}

/// The shortest form that reads back, or "NaN", "Infinity", "-Infinity".
std::string NumberText(float value);
std::string NumberText(double value);

/// The general form that game texts show: `NumberText`, or at most `digits` significant digits when `digits` is above
/// 0, with an exponent of a sign and at least two digits behind an upper-case "E", as in "1E-05" or "1.234567E+07".
std::string GeneralText(float value, int digits = 0);

/// "True" or "False", as log lines and composite formats spell it.
inline std::string NumberText(bool value) { return value ? "True" : "False"; }

std::string NumberText(std::integral auto value) { return std::to_string(value); }

/// Truncates towards zero. Values beyond the range give its nearest end, and NaN gives 0.
template <std::signed_integral Integer, std::floating_point Real>
Integer Truncate(Real value) {
  using Limits = std::numeric_limits<Integer>;
  if (std::isnan(value)) return 0;
  if (value <= static_cast<Real>(Limits::min())) return Limits::min();
  if (value >= -static_cast<Real>(Limits::min())) return Limits::max();
  return static_cast<Integer>(value);
}

}  // namespace quar
