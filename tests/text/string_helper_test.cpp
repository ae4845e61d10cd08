/*
 * Tests the text functions of StringHelper: joining, splitting, parsing, searching, hashing, and
 * the formats of numbers, times and colours. Calls that return text mostly go into tables that
 * ExpectTexts compares as UTF-8. GetMerger shows what the last join left behind, which is how a
 * join after a failed one is checked. MpMatchStr is compared with a plain search on random text as
 * well as with fixed cases.
 */
#include "text/string_helper.h"

#include <random>

#include "tests/support/support.h"

namespace quar::test {
namespace {

using S = StringHelper;
using Strings = EngineTest;
using testing::Optional;

void ExpectTexts(const std::vector<std::pair<std::u16string, std::string>>& cases) {
  for (const auto& [actual, expected] : cases) EXPECT_EQ(ToUtf8(actual), expected);
}

TEST_F(Strings, JoinAndReplace) {
  // Null parts add nothing, and a boxed 0.00004 rounds to 0 at four decimals. The joined text
  // stops at 2048 characters: after 2047 x's only the 1 of 123 still fits. ReplaceIndexValue
  // returns the text unchanged when the index equals its length, as 4 does for abcd.
  ExpectTexts({{S::Combine(u"a", nullptr, 5, 1.5F, true, "中", u'c', Value(0.00004)), "a51.5true中c0"},
               {S::Combine(std::u16string(2047, u'x'), 123), std::string(2047, 'x') + "1"},
               {S::Combine(std::optional<std::u16string>(), u'|', std::optional<std::u16string>(u"b")), "|b"},
               {S::Combine(u"a", static_cast<const char16_t*>(nullptr), u"b"), "ab"},
               {S::ReplaceValue(1212, u"2", u"中"), "1中1中"},
               {S::ReplaceIndexValue(u"abcd", 1, 77, 2), "a77d"},
               {S::ReplaceIndexValue(u"abcd", 4, 77, 2), "abcd"},
               {S::ForceBR(u"a\\nb"), "a\nb"}});
}

/// A game type whose text is joined with `Combine` itself, or that cannot be written at all.
struct Tagged {
  int number;
  std::u16string ToString() const {
    if (number < 0) throw FormatError("no text");
    return S::Combine(u"<", number, u">");
  }
};

TEST_F(Strings, APartJoinedWithCombineLeavesTheOuterJoinWhole) {
  EXPECT_EQ(S::Combine(u"a", Tagged{7}, u"b", Value(Tagged{8})), u"a<7>b<8>");
  EXPECT_EQ(AllocationsOf([] { S::Combine(u"a", Tagged{7}); }).count, 0U);
  // The throw comes after the outer join has begun with a; the next join must still start empty
  // and hold just c.
  EXPECT_THROW(S::Combine(u"a", Tagged{-1}), FormatError);
  S::Combine(u"c");
  EXPECT_EQ(S::GetMerger().ToString(), u"c");
}

TEST_F(Strings, SplitAndParseWithDefaults) {
  EXPECT_EQ(S::Split(u"", u","), std::nullopt);
  // The separator string is a set of characters, so the comma and the semicolon each split and
  // leave an empty piece between them. The braced list in the next call matches whole strings
  // instead.
  EXPECT_THAT(S::Split(u"a,;b", u",;"), Optional(ElementsAre(u"a", u"", u"b")));
  EXPECT_THAT(S::Split(u"a--b::", {u"--", u"::"}), Optional(ElementsAre(u"a", u"b", u"")));
  // A count beyond the last piece is cut to what remains. With three pieces, a start of 3 still
  // gives an empty list, while 4 gives no list at all.
  EXPECT_THAT(S::Split(u"a,b,c", u",", 1, 9), Optional(ElementsAre(u"b", u"c")));
  EXPECT_THAT(S::Split(u"a,b,c", u",", 3, 1), Optional(IsEmpty()));
  EXPECT_THAT(S::Split(u"a,b,c", u",", 1, -1), Optional(IsEmpty()));
  EXPECT_EQ(S::Split(u"a,b,c", u",", 4, 1), std::nullopt);
  EXPECT_THAT(S::Transform2IntArray(u"1,x,-999,3"), Optional(ElementsAre(1, 3)));
  EXPECT_THAT(S::ParseInt(u"1|x", u"|"), Optional(ElementsAre(1, 0)));

  EXPECT_EQ(S::IntParse(u"\u300042 ", 0), 42);
  EXPECT_EQ(S::ShortParse(u"32768", -1), -1);
  EXPECT_EQ(S::DoubleParse(u"1,5", -1), -1);
  EXPECT_TRUE(S::BoolParse(u" TRUE ", false) && S::BoolParse(u"1", false) && S::BoolParse(u"yes", true));
  EXPECT_FALSE(S::BoolParse(u"2", true) || S::BoolParse(u"false", true));
}

TEST_F(Strings, ReadFieldsAndNumbers) {
  ExpectTexts({{S::ReadString(u"a,b,c", 2, u','), "c"},
               {S::ReadString(u"a,b,c", 3, u','), ""},
               {S::ReadString(u"a,b,c", -1, u','), "a"},
               {S::ReadString2(u"a--b-c--d", 1, u'-', u'-'), "b-c"}});
  EXPECT_EQ(S::CountSplit(u"a", u','), 1);
  EXPECT_EQ(S::CountSplit2(u"a", u'-', u'-'), 0);
  EXPECT_EQ(S::CountSplit2(u"a---b", u'-', u'-'), 3);

  // Reading stops at the first character that cannot belong to the number, so 1-2 gives 1.
  // Overflow wraps at 32 bits: 4294967297 is 2^32 + 1 and gives 1.
  for (const auto& [text, number] :
       {std::pair(u"-12x", -12), {u"+7", 7}, {u"x5", 0}, {u"1-2", 1}, {u"4294967297", 1}}) {
    EXPECT_EQ(S::ReadInt(text, 0), number);
  }
  EXPECT_EQ(S::ReadInt(u"12", 2), 0);
  EXPECT_FLOAT_EQ(S::ReadFloat(u"4,-2.5,9", 1, u','), -2.5F);
  EXPECT_FLOAT_EQ(S::ReadFloat(u"-.5", 0), -0.5F);
  // A second point starts again at the tenths instead of ending the number: 1.25 plus 0.1 is 1.35.
  EXPECT_FLOAT_EQ(S::ReadFloat(u"1.25.1", 0), 1.35F);
  EXPECT_FLOAT_EQ(S::ReadFloat(u"x3.256", 1, 4), 3.25F);
}

TEST_F(Strings, ShortAndLongSpansAreCopiedDifferently) {
  std::u16string text;
  // The source has 1024 characters and the ends are inclusive, so an end of 1022 spans 1023
  // characters and 1023 spans them all. For ReadString the shorter span loses the byte order mark
  // but keeps the backslash and n, while the full one keeps the mark and gets a real line break.
  const std::u16string source = u"\uFEFFa\\n" + std::u16string(1020, u'x');
  S::ReadString(source, text, 0, 1022);
  EXPECT_EQ(text.substr(0, 4), u"a\\nx");
  S::ReadStringNoBreak(source, text, 0, 1022);
  EXPECT_EQ(text.substr(0, 3), u"a\nx");
  S::ReadString(source, text, 0, 1023);
  EXPECT_EQ(text.substr(0, 4), u"\uFEFFa\nx");
  S::ReadStringNoBreak(source, text, 1, 2);
  EXPECT_EQ(text, u"a\\");
}

TEST_F(Strings, SeekWithinInclusiveEnds) {
  EXPECT_EQ(S::SeekSymbol(u"abab", 2, 3, u'b'), 3);
  // The pair sits at 1 and 2, yet an end of 2 misses it: its second character must come before the
  // end position.
  EXPECT_EQ(S::SeekSymbol2(u"xabx", 0, 2, u'a', u'b'), -1);
  EXPECT_EQ(S::SeekSymbol2(u"xabx", 0, 3, u'a', u'b'), 1);
  EXPECT_EQ(S::SeekNotSymbols(u"a  b", 1, 3, u" "), 3);
  // When the whole span consists of the symbols, the forward search returns its start, while the
  // backward one returns -1.
  EXPECT_EQ(S::SeekNotSymbols(u"a  b", 1, 2, u" "), 1);
  EXPECT_EQ(S::RSeekNotSymbols(u"ab  ", 3, 1, u" "), 1);
  EXPECT_EQ(S::RSeekNotSymbols(u"ab  ", 3, 2, u" "), -1);
  EXPECT_EQ(S::RSeekNotSymbols(u"ab  ", 3, 2, u""), 3);
}

TEST_F(Strings, PositionsOutsideTheTextAreRangeErrors) {
  std::u16string text;
  const std::vector<std::function<void()>> calls = {
      [] { S::ReadInt(u"12", -1); },
      [] { S::ReadFloat(u"12", -1); },
      [] { S::ReadFloat(u"12", 1, 2); },
      [&] { S::ReadString(u"12", text, 0, 2); },
      [&] { S::ReadStringNoBreak(u"12", text, -1, 0); },
      [] { S::SeekSymbol(u"12", 0, std::numeric_limits<int>::max(), u'x'); },
      [] { S::SeekSymbol2(u"12", -1, 1, u'x', u'y'); },
      [] { S::SeekNotSymbols(u"12", 1, 2, u"x"); },
      [] { S::RSeekNotSymbols(u"12", 2, 0, u"x"); },
      [] { S::IndexOf2(u"12", 3, u'x', u'y'); },
      [] { S::GetHashCode(u"12", 0, 2); },
      [] { S::ReadColor(u"12345", 0, 6); },
      [] { S::ReplaceIndexValue(u"12", 1, 0, 2); }};
  for (const auto& call : calls) EXPECT_THROW(call(), OutOfRangeError) << &call - calls.data();
}

TEST_F(Strings, MatchingFindsExactlyWhatAFoldedSearchFinds) {
  std::mt19937 random(1);
  const auto make = [&](std::size_t longest) {
    std::pair<std::u16string, std::u16string> textAndFolded;
    for (std::size_t i = 1 + random() % longest; i > 0; --i) {
      const std::size_t pick = random() % 4;
      // One pick indexes both strings, so the folded text grows alongside the original: a and A
      // become A, and either slash becomes /. So small an alphabet makes full and partial matches
      // frequent.
      textAndFolded.first += u"aA/\\"[pick];
      textAndFolded.second += u"AA//"[pick];
    }
    return textAndFolded;
  };
  for (int round = 0; round < 5000; ++round) {
    const auto [source, foldedSource] = make(14);
    const auto [keyword, foldedKeyword] = make(6);
    ASSERT_EQ(S::MpMatchStr(source, keyword), foldedSource.find(foldedKeyword) != std::u16string::npos);
  }
  // After two letters match and the third does not, the search must fall back to a shorter prefix;
  // starting afresh at the third a would miss the match at index 1.
  EXPECT_TRUE(S::MpMatchStr(u"aaab", u"aAb"));
  EXPECT_TRUE(S::MpMatchStr(u"Assets\\UI\\Main", u"ui/main"));
  EXPECT_FALSE(S::MpMatchStr(u"abc", u"abd") || S::MpMatchStr(u"ab", u"abc"));
  EXPECT_FALSE(S::MpMatchStr(u"abc", u""));
  EXPECT_THAT(Log(), ElementsAre(StartsWith("E    abc    .")));
}

TEST_F(Strings, HashesAndCharacterTests) {
  // The mark is skipped, and each character is hashed as two bytes, low byte first, with the
  // factor 131: 0x41 * 131 + 0 is 8515.
  EXPECT_EQ(S::GetHashCode(u"\uFEFFA"), 8515);
  EXPECT_EQ(S::GetHashCode(u"中文字", S::GetHashCode(u"ab")), S::GetHashCode(u"xab中文字x", 1, 5));
  EXPECT_EQ(S::GetHashCode(u"中"), 0x2D * 131 + 0x4E);
  EXPECT_EQ(S::GetHashCode(u"x", 0, 0), 0);
  EXPECT_TRUE(S::IsNum(u"-1.2.3") && S::IsChina(u"a中"));
  EXPECT_FALSE(S::IsNum(u"+1") || S::IsChina(u"é"));
}

TEST_F(Strings, NumberFormats) {
  // The results for 0 and 100 show nothing of the format bad. Other numbers follow theirs: 1250
  // with G2 rounds its half up to 1.3E+03, and the first 0 in #0#0 forces three digits.
  ExpectTexts({{S::GetIntString(0, u"bad"), "0"},
               {S::GetIntString(100, u"bad"), "100"},
               {S::GetIntTime(0, u"bad"), "00"},
               {S::GetIntTime(5, u"bad"), "05"},
               {S::GetIntTime(100, u""), "100"},
               {S::GetIntString(-7, u"D3"), "-007"},
               {S::GetIntString(1234567, u"N"), "1,234,567.00"},
               {S::GetIntString(-123456, u"n0"), "-123,456"},
               {S::GetIntString(101, u"F1"), "101.0"},
               {S::GetIntString(255, u"x4"), "00ff"},
               {S::GetIntString(1250, u"G2"), "1.3E+03"},
               {S::GetIntString(999, u"g1"), "1e+03"},
               {S::GetIntString(-1, u"#0#0"), "-001"},
               {S::To0xFormat(-1), "0xFFFFFFFF"}});
  for (const auto* format : {u"C", u"D-1", u"D100", u"0.0"}) EXPECT_THROW(S::GetIntString(101, format), FormatError);

  std::uint8_t type = 9;
  EXPECT_EQ(S::FormatMultiThousandNum(99999.9F, type), 99999);
  EXPECT_EQ(type, 0);
  // The number is divided by 10000 and cut, and type 1 reports that this happened.
  EXPECT_EQ(S::FormatMultiThousandNum(std::int64_t{1234567890123456}, type), 123456789012);
  EXPECT_EQ(type, 1);
}

TEST_F(Strings, TimesOfDay) {
  for (const auto* text : {u"12:30:15", u" 2026-2-28  12:30:15", u"2024/02/29T12:30:15", u"02/28/2026 12:30:15"}) {
    EXPECT_EQ(S::ConvertDateTime(text), 45015);
  }
  EXPECT_EQ(S::ConvertDateTime(u"1:05"), 3900);
  for (const auto* text : {u"", u"nonsense", u"24:00", u"1:60", u"1:-1", u"2026-2-30 1:00", u"02/30/2026 1:00",
                           u"13/05/2026 1:00", u"1:2:3:4"}) {
    EXPECT_EQ(S::ConvertDateTime(text), 0);
  }
}

TEST_F(Strings, Colours) {
  constexpr float kHalf = 128.0F / 255;
  EXPECT_EQ(S::ColorParse(u"FFzz"), (Color{1, 0, 1, 1}));
  EXPECT_EQ(S::ColorParse(u"000"), (Color{1, 1, 1, 1}));
  EXPECT_EQ(S::ColorParse(u"00000080"), (Color{0, 0, 0, kHalf}));
  // The digits are read as one number with alpha in the lowest byte: 0x000080ff puts 80 in blue
  // and ff in alpha.
  EXPECT_EQ(S::HexNumberToColor(u"80ff"), (Color{0, 0, kHalf, 1}));
  EXPECT_EQ(S::HexNumberToColor(u"0xFF"), Color());
  EXPECT_EQ(S::ReadColor(u"#80FF0000", 1, 8), (Color{1, 0, 0, kHalf}));
  EXPECT_EQ(S::ReadColor(u"#80FF0000", 1, 7), (Color{0, 0, 0, 1}));
  // A length of 0 gives opaque black even where the offset lies outside the text, so no range
  // error comes here.
  for (const int offset : {-1, 0, 9, 10}) EXPECT_EQ(S::ReadColor(u"#80FF0000", offset, 0), (Color{0, 0, 0, 1}));
  EXPECT_EQ(S::ReadColor(u"", 5, -2), (Color{0, 0, 0, 1}));
  // Channels are written without padding: 0 takes a single digit, and 0.5 * 255 is cut to 127,
  // which is 7f.
  EXPECT_EQ(S::ColorToString({1, 0, 0.5F, 1}), u"ff07fff");
}

}  // namespace
}  // namespace quar::test
