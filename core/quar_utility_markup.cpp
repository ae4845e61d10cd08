#include <algorithm>

#include <fmt/core.h>

#include "core/quar_utility.h"
#include "platform/base/process_wide.h"
#include "platform/text/number_text.h"
#include "platform/text/regex.h"
#include "platform/text/string_tools.h"

namespace quar {
namespace {

struct Patterns {
  Regex m_sizeRegexDQuote{uR"(size="\d*")"};
  Regex s_FontRegex{uR"(<font\s*(.*?)>)", Regex::Dot::MatchesLineBreak};
  Regex s_ColorRegex{u"color='(.*?)'", Regex::Dot::MatchesLineBreak};
  Regex s_SizeRegex{u"size='(.*?)'", Regex::Dot::MatchesLineBreak};
  Regex link{u"<a.*?>"};
};

const Patterns& ThePatterns() { return ProcessWide<Patterns>(); }

std::u16string ReplaceInTurn(std::u16string_view text,
                             std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> steps) {
  std::u16string result(text);
  for (const auto& [from, to] : steps) result = ReplaceAll(result, from, to);
  return result;
}

/// Writes rich text, and remembers for each open font tag what its "</font>" has to close.
class RichTextWriter {
 public:
  void OpenFont(std::u16string_view attributes) {
    std::u16string& closing = m_closings.emplace_back();
    for (const auto& color : ThePatterns().s_ColorRegex.Matches(attributes)) Open(u"color", color.group, closing);
    for (const auto& size : ThePatterns().s_SizeRegex.Matches(attributes)) Open(u"size", size.group, closing);
  }

  void AddText(std::u16string_view text) {
    const auto pieces = SplitAt(text, u"</font>");
    m_text += pieces.front();
    for (const std::u16string_view piece : std::span(pieces).subspan(1)) {
      m_text += m_closings.empty() || m_closings.back().empty() ? u"</color>" : m_closings.back();
      if (!m_closings.empty()) m_closings.pop_back();
      m_text += piece;
    }
  }

  std::u16string Take() { return std::move(m_text); }

 private:
  void Open(const std::u16string& tag, std::u16string_view value, std::u16string& closing) {
    m_text.append(u"<" + tag + u"=").append(value).append(u">");
    closing.insert(0, u"</" + tag + u">");
  }

  std::u16string m_text;
  std::vector<std::u16string> m_closings;
};

/// The part of `text` up to and with its last ">"; empty when it has none. No tag ends after it, so a pattern for
/// tags need search no further.
std::u16string_view UpToLastTagEnd(std::u16string_view text) {
  const std::size_t last = text.rfind(u'>');
  return last == std::u16string_view::npos ? std::u16string_view() : text.substr(0, last + 1);
}

/// A link tag ends at the first ">" of its line. Searching each line only up to its last ">" lets every attempt
/// succeed, so a long line of "<a" without a ">" costs one pass and not one for each "<a".
std::u16string ReplaceLinks(std::u16string_view text) {
  std::u16string result;
  for (const std::u16string_view line : SplitAt(text, u"\n")) {
    const std::u16string_view tags = UpToLastTagEnd(line);
    result.append(ThePatterns().link.Replace(tags, u" </color>")).append(line.substr(tags.size())).append(u"\n");
  }
  result.pop_back();
  return result;
}

}  // namespace

std::u16string QuarUtility::FormatXMLString(RequiredTextView targetstr) {
  std::u16string text =
      ReplaceInTurn(targetstr, {{u"font ", u""}, {u"/font", u"/color"}, {u"'", u"\""}, {u"/n", u""}, {u"<br>", u"/n"}});
  if (const auto sizes = ThePatterns().m_sizeRegexDQuote.Matches(text); !sizes.empty()) {
    text = ReplaceAll(text, text.substr(sizes[0].begin, sizes[0].end - sizes[0].begin), u"");
  }
  std::erase(text, u' ');
  return text;
}

std::u16string QuarUtility::ParseXMLString(RequiredTextView targetstr) {
  const std::u16string text =
      ReplaceInTurn(targetstr, {{u"font ", u""}, {u"/font", u"/color"}, {u"'", u""}, {u"/n", u""}, {u"/u", u"/color"}});
  return ReplaceInTurn(ReplaceLinks(text), {{u"<br>", u"\n"}, {u"<br/>", u"\n"}});
}

std::u16string QuarUtility::ReplaceHtmlTags(RequiredTextView msg, bool /*bNoBreakingSpace*/) {
  const std::u16string source = ReplaceAll(msg, u"<br>", u"\n");
  const std::u16string_view text = source;
  RichTextWriter writer;
  std::size_t last = 0;
  // Searching after the last ">" would scan the rest once for every "<font".
  for (const auto& font : ThePatterns().s_FontRegex.Matches(UpToLastTagEnd(text))) {
    writer.AddText(text.substr(last, font.begin - last));
    writer.OpenFont(font.group);
    last = font.end;
  }
  writer.AddText(text.substr(last));
  return writer.Take();
}

std::u16string QuarUtility::ReplaceSpace(RequiredTextView text) { return ReplaceAll(text, u" ", u"\u00A0"); }

std::u16string QuarUtility::NumtoTenTh(float num) {
  return num >= 10000 && std::isfinite(num) ? ToUtf16(fmt::format("{:.0f}万", std::ceil(num / 10000)))
                                            : ToUtf16(GeneralText(num));
}

std::u16string QuarUtility::ChangeNumberToChinese(std::uint32_t num) {
  constexpr std::u16string_view kNumerals = u"零一二三四五六七八九十";
  return num < kNumerals.size() ? std::u16string(1, kNumerals[num]) : u"";
}

std::u16string QuarUtility::FormatCountByTenThousand(std::uint32_t count, int precise) {
  if (count < 10000) return TextOf(count);
  const std::string fraction = fmt::format(".{:04}", count % 10000);
  const auto shown = static_cast<std::size_t>(precise > 0 ? 1 + std::min(precise, 3) : 0);
  return ToUtf16(fmt::format("{}{}万", count / 10000, fraction.substr(0, shown)));
}

}  // namespace quar
