#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/geometry.h"
#include "text/string_merger.h"

namespace quar {

/// Text operations for game code. Parsing never fails: bad input gives the default. An offset, a count or an end that
/// lies outside its text is an `OutOfRangeError`; an `end` is always inclusive. Main thread only.
class StringHelper {
 public:
  using Text = std::u16string;
  using TextView = std::u16string_view;
  template <class T>
  using OptionalList = std::optional<std::vector<T>>;

  static constexpr char16_t BOM = 0xFEFF;
  static constexpr int tenThousand = 10000;
  static constexpr int oneHundredThousand = 100000;
  static constexpr int hundredThousand = 100000000;

  /// The merger that `Combine` builds in.
  static StringMerger& GetMerger();

  /// Joins the arguments as a merger's `+` does, so the result has at most 2048 characters. An argument whose own text
  /// is made with `Combine` (a `ToString` that calls it, say) does not disturb the outer call.
  static Text Combine(const auto& first, const auto&... rest) {
    const CombineScope scope;
    return ((scope.merger + first) + ... + rest).ToString();
  }

  /// An empty `oldValue` is an `ArgumentError`.
  static Text ReplaceValue(const Value& oArg1, TextView oldValue, TextView newValue);
  /// Replaces `length` characters at `index`. An index at or past the end changes nothing.
  static Text ReplaceIndexValue(const Value& oArg1, int index, const Value& value, int length);
  /// Turns each backslash and "n" into a line feed.
  static Text ForceBR(TextView strContext);
  static Text CharArrayToString(std::span<const char16_t> charArray) { return {charArray.begin(), charArray.end()}; }

  // Splitting keeps empty pieces, and gives none for an empty text.
  /// At any of the characters in `ch`.
  static OptionalList<Text> Split(TextView str, TextView ch);
  /// At any of the texts in `ch`; where several match, the first.
  static OptionalList<Text> Split(TextView str, std::span<const TextView> ch);
  static OptionalList<Text> Split(TextView str, std::initializer_list<TextView> ch) {
    return Split(str, std::span(ch));
  }
  /// At most `len` pieces from piece `start` on, and an empty list for a negative `len`; none when there are fewer than
  /// `start`.
  static OptionalList<Text> Split(TextView str, TextView ch, int start, int len);
  /// The comma-separated numbers, without those that are unreadable or -999.
  static OptionalList<int> Transform2IntArray(TextView str);
  /// An unreadable piece gives 0.
  static OptionalList<int> ParseInt(TextView str, TextView separator);
  static OptionalList<Text> ParseString(TextView str, TextView separator) { return Split(str, separator); }

  static int IntParse(TextView value, int defaultValue);
  static std::int16_t ShortParse(TextView value, std::int16_t defaultValue);
  static std::int64_t LongParse(TextView value, std::int64_t defaultValue);
  static float FloatParse(TextView value, float defaultValue);
  static double DoubleParse(TextView value, double defaultValue);
  /// "true" or "false" in any case, or a number, of which only 1 is true.
  static bool BoolParse(TextView value, bool defaultValue);

  // Fields between separators of one character or two. A negative index selects the first field; one past the last
  // gives 0 or an empty text.
  static int CountSplit(TextView strContent, char16_t chSplit);
  static int CountSplit2(TextView strContent, char16_t chSplit, char16_t chSplit2);
  static int IndexOf2(TextView strContent, int offset, char16_t chSplit, char16_t chSplit2);
  static int ReadInt(TextView strContent, int index, char16_t chSplit);
  static float ReadFloat(TextView strContent, int index, char16_t chSplit);
  static Text ReadString(TextView strContent, int index, char16_t chSplit);
  static Text ReadString2(TextView strContent, int index, char16_t chSplit, char16_t chSplit2);

  // The number that begins at a position, up to the first character that cannot belong to it. An integer wraps.
  static int ReadInt(TextView strContent, int offset);
  static float ReadFloat(TextView strContent, int offset);
  static float ReadFloat(TextView strContent, int iStart, int iCount);
  /// A plain `char` separator would pick the count form above; fields are read with `u','`.
  static float ReadFloat(TextView strContent, int index, char chSplit) = delete;

  // Copies of a span. Below 1024 characters byte-order marks are dropped and only the second turns a backslash and "n"
  // into a line feed; from 1024 on, both do that and keep the marks. Existing game texts rely on either.
  static void ReadString(TextView strContent, Text& strText, int offset, int end);
  static void ReadStringNoBreak(TextView strContent, Text& strText, int offset, int end);

  static bool StartsWith(TextView strContent, TextView strMatch) { return strContent.starts_with(strMatch); }
  static bool EndsWith(TextView strContent, TextView strMatch) { return strContent.ends_with(strMatch); }

  /// -1 when there is none.
  static int SeekSymbol(TextView strContent, int offset, int end, char16_t seekch);
  /// -1 when there is none. A pair whose second character is at `end` is not found.
  static int SeekSymbol2(TextView strContent, int offset, int end, char16_t seekch, char16_t seekch2);
  /// The first character that is not in `seekchs`; `offset` when there is none.
  static int SeekNotSymbols(TextView strContent, int offset, int end, TextView seekchs);
  /// The same downwards from `offset` to `end`; -1 when there is none.
  static int RSeekNotSymbols(TextView strContent, int offset, int end, TextView seekchs);

  /// Whether there is nothing but digits, "-" and ".".
  static bool IsNum(TextView num) { return num.find_first_not_of(u"-.0123456789") == TextView::npos; }
  /// Whether any character lies in U+0391 to U+FFE5.
  static bool IsChina(TextView str);
  /// Whether `keyword` occurs, ignoring ASCII case and the direction of slashes. An empty text logs an error.
  static bool MpMatchStr(TextView sourceWord, TextView keyword);

  /// The same on every device. Byte-order marks do not count.
  static int GetHashCode(TextView strText, int suffixHash = 0);
  /// 0 for a range of one character or none.
  static int GetHashCode(TextView text, int offset, int end);

  // `strFormat` is D, N, F, X or G with an optional precision, or a pattern of "0" and "#". Anything else is a
  // `FormatError`, if the number needs a format at all.
  /// 0 to 100 are written plainly whatever the format.
  static Text GetIntString(int iNum, TextView strFormat);
  /// 0 to 99 are written with two digits whatever the format.
  static Text GetIntTime(int iNum, TextView strFormat);
  /// 255 gives "0x000000FF".
  static Text To0xFormat(int num);

  /// From 100000 on, the number of ten thousands with `valueType` 1; otherwise the number itself with `valueType` 0.
  static int FormatMultiThousandNum(int num, std::uint8_t& valueType);
  static std::int64_t FormatMultiThousandNum(std::int64_t num, std::uint8_t& valueType);
  static int FormatMultiThousandNum(float num, std::uint8_t& valueType);

  /// Seconds since midnight of H:mm or H:mm:ss, which may follow a date such as 2026-3-5 or 03/05/2026; else 0.
  static int ConvertDateTime(TextView str);

  // A character that is not a hexadecimal digit counts as 0.
  static int GetColor(char16_t a, char16_t b) { return static_cast<int>(GetColor(a) * 16 + GetColor(b)); }
  static std::uint32_t GetColor(char16_t ch);
  /// RRGGBBAA from the left; what is missing stays as in opaque white, and so does everything for an odd length.
  static Color ColorParse(TextView value);
  /// RRGGBBAA from the right; transparent black unless the text is a 32-bit hexadecimal number.
  static Color HexNumberToColor(TextView strColor);
  /// RRGGBB or AARRGGBB; opaque black for any other width. A width of 0 or less reads nothing, whatever the offset.
  static Color ReadColor(TextView strText, int offset, int width);
  /// Each component in lower-case hexadecimal without a leading zero, so `ColorParse` cannot always read it back.
  static Text ColorToString(Color color);

 private:
  /// An empty merger for one `Combine`: the shared one for the outermost call, a pooled one for a call made while
  /// another is building, which would otherwise empty the shared merger under it.
  struct CombineScope {
    CombineScope();
    ~CombineScope();
    CombineScope(const CombineScope&) = delete;
    CombineScope& operator=(const CombineScope&) = delete;

    std::shared_ptr<StringMerger> nested;  ///< Only for a call inside another.
    StringMerger& merger;
  };
};

}  // namespace quar
