/*
 * Cuts, parses, searches and hashes UTF-16 text. Readers first narrow the text to a view, by field
 * number or by position, and then pass that view to a number scanner or a copy. Splitting runs one
 * loop for both kinds of separator, and the number lists are built on top of it. Joining relies on
 * a call counter that tells an outer call from a nested one.
 */
#include "text/string_helper.h"

#include <algorithm>

#include "core/game_log.h"
#include "platform/text/string_tools.h"

namespace quar {
namespace {

using Text = StringHelper::Text;
using TextView = StringHelper::TextView;

constexpr TextView kEscapedBreak = u"\\n";
constexpr std::size_t kLongSpan = 1024;

int combining = 0;  ///< How many `Combine` calls are building; main thread only.

/// From `offset` to `end` inclusive; empty when `end` lies before `offset`.
TextView SpanOf(TextView text, int offset, int end) {
  // Offset 2 and end 4 take three characters. The length is computed in 64 bits because an end at
  // the largest int could overflow.
  return end < offset ? TextView() : SliceText(text, offset, std::int64_t{end} - offset + 1);
}

/// From `offset` on; empty at or past the end.
TextView RestOf(TextView text, int offset) {
  return text.empty() || offset >= std::ssize(text) ? TextView() : SliceText(text, offset, std::ssize(text) - offset);
}

int PositionOr(std::size_t found, int base, int otherwise) {
  return found == TextView::npos ? otherwise : base + static_cast<int>(found);
}

/// `separatorLength(rest)` is 0 where no separator begins.
StringHelper::OptionalList<Text> SplitWhere(TextView text, auto separatorLength) {
  if (text.empty()) return std::nullopt;
  // Starting with one piece and adding one at each separator keeps the empty ones: "a,,b" gives
  // "a", an empty piece and "b", and "a," ends with an empty piece.
  std::vector<Text> pieces(1);
  while (!text.empty()) {
    const std::size_t length = separatorLength(text);
    if (length == 0) {
      pieces.back() += text.front();
    } else {
      pieces.emplace_back();
    }
    // An ordinary character has length 0 and must still be removed, or the loop would not end.
    text.remove_prefix(std::max<std::size_t>(length, 1));
  }
  return pieces;
}

StringHelper::OptionalList<int> ParseEach(TextView text, TextView separators, int defaultValue) {
  const auto pieces = StringHelper::Split(text, separators);
  if (!pieces) return std::nullopt;
  std::vector<int> numbers;
  for (const Text& piece : *pieces) numbers.push_back(StringHelper::IntParse(piece, defaultValue));
  return numbers;
}

template <class T>
T ParseOr(TextView text, T defaultValue) {
  return TryParse<T>(Trim(text)).value_or(defaultValue);
}

TextView FieldOf(TextView text, int index, TextView separator) {
  // Index 1 of "a,b,c" drops "a," and leaves "b,c"; the final cut then gives "b".
  for (; index > 0; --index) {
    const std::size_t end = text.find(separator);
    if (end == TextView::npos) return {};
    text.remove_prefix(end + separator.size());
  }
  return text.substr(0, text.find(separator));
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

TextView WithoutSign(TextView text) { return text.substr(text.starts_with(u'-') || text.starts_with(u'+') ? 1 : 0); }

int LeadingInt(TextView text) {
  // Unsigned arithmetic makes a long number wrap instead of being undefined: "4294967297" gives 1.
  // Subtracting from 0 at the end also reaches the smallest int.
  std::uint32_t value = 0;
  for (const char16_t c : WithoutSign(text)) {
    if (!IsDigit(c)) break;
    value = value * 10 + static_cast<std::uint32_t>(c - u'0');
  }
  return static_cast<int>(text.starts_with(u'-') ? 0 - value : value);
}

float LeadingFloat(TextView text) {
  float value = 0;
  // Empty until the point is met, then the value of the next decimal place: "2.75" adds 7 * 0.1
  // and 5 * 0.01 to 2.
  std::optional<float> weight;
  for (const char16_t c : WithoutSign(text)) {
    const auto digit = static_cast<float>(c - u'0');
    if (c == u'.') {
      weight = 0.1F;
    } else if (!IsDigit(c)) {
      break;
    } else if (weight) {
      value += digit * *weight;
      *weight *= 0.1F;
    } else {
      value = value * 10 + digit;
    }
  }
  return text.starts_with(u'-') ? -value : value;
}

Text CopySpan(TextView span, bool unescape) {
  if (span.size() >= kLongSpan) return StringHelper::ForceBR(span);
  Text text = unescape ? StringHelper::ForceBR(span) : Text(span);
  std::erase(text, StringHelper::BOM);
  return text;
}

char16_t ToUpper(char16_t c) {
  if (c == u'\\') return u'/';
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

}  // namespace

StringMerger& StringHelper::GetMerger() { return ProcessWide<StringMerger, StringHelper>(); }

// The counter is read before it grows, so the outermost call sees 0 and takes the shared merger.
// The member nested is declared before merger and therefore initialized first, which the choice of
// merger relies on.
StringHelper::CombineScope::CombineScope()
    : nested(combining++ > 0 ? StringMerger::CreateMerger() : nullptr), merger(nested ? *nested : GetMerger()) {
  // The destructor does not empty the shared merger, so what an earlier call built has to go here.
  merger.Clear();
}

StringHelper::CombineScope::~CombineScope() {
  --combining;
  if (nested) nested->Destroy();
}

Text StringHelper::ReplaceValue(const Value& oArg1, TextView oldValue, TextView newValue) {
  return ReplaceAll(oArg1.ToString(), oldValue, newValue);
}

Text StringHelper::ReplaceIndexValue(const Value& oArg1, int index, const Value& value, int length) {
  Text text = oArg1.ToString();
  if (index >= std::ssize(text)) return text;
  CheckRange(index, length, text.size());
  return text.replace(static_cast<std::size_t>(index), static_cast<std::size_t>(length), value.ToString());
}

Text StringHelper::ForceBR(TextView strContext) { return ReplaceAll(strContext, kEscapedBreak, u"\n"); }

StringHelper::OptionalList<Text> StringHelper::Split(TextView str, TextView ch) {
  return SplitWhere(str, [ch](TextView rest) { return ch.find(rest.front()) == TextView::npos ? 0U : 1U; });
}

StringHelper::OptionalList<Text> StringHelper::Split(TextView str, std::span<const TextView> ch) {
  return SplitWhere(str, [ch](TextView rest) {
    // An empty separator would match everywhere and hide those listed after it. Since the first
    // match counts, a longer separator must stand before one that it begins with.
    const auto found = std::ranges::find_if(ch, [rest](TextView s) { return !s.empty() && rest.starts_with(s); });
    return found == ch.end() ? 0 : found->size();
  });
}

StringHelper::OptionalList<Text> StringHelper::Split(TextView str, TextView ch, int start, int len) {
  const auto pieces = Split(str, ch);
  // For two pieces, start 2 gives an empty list and start 3 gives none. The check also keeps the
  // upper bound of the clamp from falling below 0.
  if (!pieces || std::ssize(*pieces) < start) return std::nullopt;
  const auto taken = Slice(*pieces, start, std::clamp<std::int64_t>(len, 0, std::ssize(*pieces) - start));
  return std::vector(taken.begin(), taken.end());
}

StringHelper::OptionalList<int> StringHelper::Transform2IntArray(TextView str) {
  constexpr int kUnreadable = -999;
  auto numbers = ParseEach(str, u",", kUnreadable);
  if (numbers) std::erase(*numbers, kUnreadable);
  return numbers;
}

StringHelper::OptionalList<int> StringHelper::ParseInt(TextView str, TextView separator) {
  return ParseEach(str, separator, 0);
}

int StringHelper::IntParse(TextView value, int defaultValue) { return ParseOr(value, defaultValue); }
std::int16_t StringHelper::ShortParse(TextView value, std::int16_t defaultValue) {
  return ParseOr(value, defaultValue);
}
std::int64_t StringHelper::LongParse(TextView value, std::int64_t defaultValue) { return ParseOr(value, defaultValue); }
float StringHelper::FloatParse(TextView value, float defaultValue) { return ParseOr(value, defaultValue); }
double StringHelper::DoubleParse(TextView value, double defaultValue) { return ParseOr(value, defaultValue); }

bool StringHelper::BoolParse(TextView value, bool defaultValue) {
  // A number decides by becoming the default of the bool parse: "1" gives true and "2" false. Text
  // that is neither passes defaultValue through as 1 or 0.
  return ParseOr(value, IntParse(value, defaultValue ? 1 : 0) == 1);
}

int StringHelper::CountSplit(TextView strContent, char16_t chSplit) {
  return strContent.empty() ? 0 : 1 + static_cast<int>(std::ranges::count(strContent, chSplit));
}

int StringHelper::CountSplit2(TextView strContent, char16_t chSplit, char16_t chSplit2) {
  if (strContent.size() < 2) return 0;
  int count = 1;
  for (int at = 0; (at = IndexOf2(strContent, at, chSplit, chSplit2)) >= 0; ++at) ++count;
  return count;
}

int StringHelper::IndexOf2(TextView strContent, int offset, char16_t chSplit, char16_t chSplit2) {
  if (strContent.size() < 2) return -1;
  return PositionOr(SliceText(strContent, offset, std::ssize(strContent) - offset).find(Text{chSplit, chSplit2}),
                    offset, -1);
}

int StringHelper::ReadInt(TextView strContent, int index, char16_t chSplit) {
  return LeadingInt(FieldOf(strContent, index, {&chSplit, 1}));
}

float StringHelper::ReadFloat(TextView strContent, int index, char16_t chSplit) {
  return LeadingFloat(FieldOf(strContent, index, {&chSplit, 1}));
}

Text StringHelper::ReadString(TextView strContent, int index, char16_t chSplit) {
  return Text(FieldOf(strContent, index, {&chSplit, 1}));
}

Text StringHelper::ReadString2(TextView strContent, int index, char16_t chSplit, char16_t chSplit2) {
  return Text(FieldOf(strContent, index, Text{chSplit, chSplit2}));
}

int StringHelper::ReadInt(TextView strContent, int offset) { return LeadingInt(RestOf(strContent, offset)); }
float StringHelper::ReadFloat(TextView strContent, int offset) { return LeadingFloat(RestOf(strContent, offset)); }

float StringHelper::ReadFloat(TextView strContent, int iStart, int iCount) {
  return iCount <= 0 ? 0 : LeadingFloat(SliceText(strContent, iStart, iCount));
}

void StringHelper::ReadString(TextView strContent, Text& strText, int offset, int end) {
  // The copy is complete before strText is assigned, so strContent may be a view of strText
  // itself.
  strText = CopySpan(SpanOf(strContent, offset, end), false);
}

void StringHelper::ReadStringNoBreak(TextView strContent, Text& strText, int offset, int end) {
  strText = CopySpan(SpanOf(strContent, offset, end), true);
}

int StringHelper::SeekSymbol(TextView strContent, int offset, int end, char16_t seekch) {
  return PositionOr(SpanOf(strContent, offset, end).find(seekch), offset, -1);
}

int StringHelper::SeekSymbol2(TextView strContent, int offset, int end, char16_t seekch, char16_t seekch2) {
  const TextView span = SpanOf(strContent, offset, end);
  // The search leaves out the last character of the span. For an empty span the size minus 1 wraps
  // to the largest value, which substr cuts back to nothing.
  return PositionOr(span.substr(0, span.size() - 1).find(Text{seekch, seekch2}), offset, -1);
}

int StringHelper::SeekNotSymbols(TextView strContent, int offset, int end, TextView seekchs) {
  return PositionOr(SpanOf(strContent, offset, end).find_first_not_of(seekchs), offset, offset);
}

int StringHelper::RSeekNotSymbols(TextView strContent, int offset, int end, TextView seekchs) {
  // The parameters run downwards, so they are swapped for the slice. In "ab  ", from 3 down to 0
  // without spaces, the result is 1.
  const int low = end;
  const int high = offset;
  return PositionOr(SpanOf(strContent, low, high).find_last_not_of(seekchs), low, -1);
}

bool StringHelper::IsChina(TextView str) {
  return std::ranges::any_of(str, [](char16_t c) { return c >= 0x0391 && c <= 0xFFE5; });
}

bool StringHelper::MpMatchStr(TextView sourceWord, TextView keyword) {
  if (sourceWord.empty() || keyword.empty()) {
    GameLog::LogError("   " + ToUtf8(sourceWord) + "    " + ToUtf8(keyword) + ".OutOfRangeError: a text is empty");
    return false;
  }
  // Knuth-Morris-Pratt: `border[i]` is how much of the keyword still matches when its character i does not.
  std::vector<std::size_t> border(keyword.size() + 1);
  // Gives the matched length after one more character, falling back to shorter borders until the
  // character fits or nothing is left. The length passed in must be less than the keyword's,
  // because keyword[matched] is read.
  const auto extend = [&](std::size_t matched, char16_t next) {
    while (matched > 0 && ToUpper(keyword[matched]) != ToUpper(next)) matched = border[matched];
    return ToUpper(keyword[matched]) == ToUpper(next) ? matched + 1 : 0;
  };
  // Reads just the borders filled so far. For "aab" border[2] becomes 1, so in "aaab" the third
  // "a" falls back from 2 to 1, matches again to 2, and "b" completes the keyword.
  for (std::size_t i = 1; i < keyword.size(); ++i) border[i + 1] = extend(border[i], keyword[i]);

  std::size_t matched = 0;
  return std::ranges::any_of(sourceWord, [&](char16_t c) { return (matched = extend(matched, c)) == keyword.size(); });
}

int StringHelper::GetHashCode(TextView strText, int suffixHash) {
  auto hash = static_cast<std::uint32_t>(suffixHash);
  for (const std::uint32_t c : strText) {
    // Mixes in the low byte and then the high byte, wrapping at 32 bits: "A" from 0 gives 65 * 131
    // = 8515. Passing the hash of one text as suffixHash for a second gives the hash of the two
    // joined.
    if (c != BOM) hash = (hash * 131 + (c & 0xFF)) * 131 + (c >> 8);
  }
  return static_cast<int>(hash);
}

int StringHelper::GetHashCode(TextView text, int offset, int end) {
  return offset >= end ? 0 : GetHashCode(SpanOf(text, offset, end));
}

}  // namespace quar
