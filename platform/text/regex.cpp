#include "platform/text/regex.h"

#include <array>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "platform/base/errors.h"
#include "platform/text/unicode.h"

namespace quar {
namespace {

PCRE2_SPTR Units(std::u16string_view text) { return reinterpret_cast<PCRE2_SPTR>(text.empty() ? u"" : text.data()); }

std::string Describe(int error) {
  std::array<char16_t, 256> text{};
  pcre2_get_error_message(error, reinterpret_cast<PCRE2_UCHAR*>(text.data()), text.size());
  return ToUtf8(text.data());
}

}  // namespace

Regex::Regex(std::u16string_view pattern, Dot dot) {
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  const std::uint32_t options = PCRE2_UCP | (dot == Dot::MatchesLineBreak ? PCRE2_DOTALL : 0);
  m_code.reset(pcre2_compile(Units(pattern), pattern.size(), options, &error, &errorOffset, nullptr), &pcre2_code_free);
  if (!m_code) throw ArgumentError("bad pattern '" + ToUtf8(pattern) + "': " + Describe(error));
}

std::vector<Regex::Match> Regex::Matches(std::u16string_view text) const {
  const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create_from_pattern(m_code.get(), nullptr), &pcre2_match_data_free);
  std::vector<Match> matches;
  for (std::size_t from = 0; from <= text.size();) {
    const int groups = pcre2_match(m_code.get(), Units(text), text.size(), from, 0, data.get(), nullptr);
    if (groups == PCRE2_ERROR_NOMATCH) break;
    if (groups < 0) throw InvalidOperationError("the search failed: " + Describe(groups));

    const PCRE2_SIZE* const at = pcre2_get_ovector_pointer(data.get());
    const bool hasGroup = groups > 1 && at[2] != PCRE2_UNSET;
    matches.push_back({at[0], at[1], hasGroup ? text.substr(at[2], at[3] - at[2]) : std::u16string_view()});
    from = at[1] > at[0] ? at[1] : at[1] + 1;
  }
  return matches;
}

std::vector<std::u16string_view> Regex::Split(std::u16string_view text) const {
  std::vector<std::u16string_view> pieces;
  std::size_t last = 0;
  for (const Match& match : Matches(text)) {
    pieces.push_back(text.substr(last, match.begin - last));
    last = match.end;
  }
  pieces.push_back(text.substr(last));
  return pieces;
}

std::u16string Regex::Replace(std::u16string_view text, std::u16string_view replacement) const {
  std::u16string result;
  for (const std::u16string_view piece : Split(text)) result.append(piece).append(replacement);
  result.resize(result.size() - replacement.size());
  return result;
}

}  // namespace quar
