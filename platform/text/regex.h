#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_16;

namespace quar {

/// A Perl-style regular expression over UTF-16 units. Any thread may use one.
class Regex {
 public:
  enum class Dot { StopsAtLineBreak, MatchesLineBreak };

  struct Match {
    std::size_t begin;
    std::size_t end;
    std::u16string_view group;  ///< The first group, as a view into the searched text; empty when there is none.
  };

  /// A malformed pattern is an `ArgumentError`.
  explicit Regex(std::u16string_view pattern, Dot dot = Dot::StopsAtLineBreak);

  /// Left to right, without overlap. A search that backtracks without end is an `InvalidOperationError`.
  std::vector<Match> Matches(std::u16string_view text) const;

  /// The pieces between the matches, as views into `text`.
  std::vector<std::u16string_view> Split(std::u16string_view text) const;

  /// `replacement` is taken literally.
  std::u16string Replace(std::u16string_view text, std::u16string_view replacement) const;

 private:
  std::shared_ptr<pcre2_real_code_16> m_code;
};

}  // namespace quar
