/*
 * Checks the text, number, XML, hash, time, path and grid helpers of QuarUtility, then the blob
 * scrambler, the CRC-32 functions and the CSV splitter, against fixed expected values. The larger
 * tests build a table of pairs and loop over it; where the left side is itself a call, it has
 * already run when the loop starts, so a throw there ends the test before a row is compared. The
 * helpers are called through their class, and the script key, the clock and the time zone are
 * shared state, so the order of statements inside those tests matters.
 */
#include <filesystem>
#include <numeric>

#include "core/crc32.h"
#include "core/csv_stream.h"
#include "core/frame_timer.h"
#include "core/quar_crypt_utils.h"
#include "core/quar_utility.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

using U = QuarUtility;
using Utilities = EngineTest;

TEST_F(Utilities, ParseNumbersWithDefaultsOnlyForEmptyText) {
  EXPECT_EQ(U::ToInt32(u"", 7), 7);
  // Negative text gives 0 for these two types instead of throwing, while ToUInt64 below raises
  // OverflowError for the same "-1".
  EXPECT_EQ(U::ToUInt32(u"-5") + U::ToUInt32(u"") + U::ToUShort(u"-1"), 0U);
  EXPECT_EQ(U::ToInt64(u" -12 "), -12);
  EXPECT_EQ(U::ToSingle(u"1.5", 0), 1.5F);
  EXPECT_THROW(U::ToUInt32(u"abc"), FormatError);
  EXPECT_THROW(U::ToUInt64(u"-1"), OverflowError);
  EXPECT_THROW(U::ToByte(u"256"), OverflowError);
  // Only the exact texts count: "TRUE" is true, but lower-case "true" and the number "2" are
  // false.
  EXPECT_TRUE(U::ToBoolean(u"1") && U::ToBoolean(u"TRUE"));
  EXPECT_FALSE(U::ToBoolean(u"true") || U::ToBoolean(u"") || U::ToBoolean(u"2"));
}

TEST_F(Utilities, ATextPassedAsANullPointerIsMissing) {
  using U = QuarUtility;
  // Typed as a text pointer, so that each call below resolves as it would for a caller's own
  // pointer; a bare nullptr has a type of its own and could pick another overload.
  const char16_t* const none = nullptr;
  // The parsers treat a null pointer as they treat empty text: the given default, or else zero or
  // false.
  EXPECT_EQ(std::tuple(U::ToInt32(none, 7), U::ToUInt32(none), U::ToUShort(none), U::ToInt64(none), U::ToUInt64(none),
                       U::ToByte(none), U::ToShort(none), U::ToSingle(none, 2.5F), U::ToBoolean(none)),
            std::tuple(7, 0U, 0, 0, 0U, 0, 0, 2.5F, false));
  // Missing is not the same as empty: a list that holds u"" does not contain the null text.
  // StartsWith answers false for a null prefix, whereas EndsWith, in the list below, refuses one.
  EXPECT_EQ(std::tuple(U::IsNullOrEmpty(none), U::IsNotNullAndEmpty(none), U::IsNotNullAndEmpty(none, true),
                       U::GetStringValue(none, 0), U::StartsWith(u"a", none),
                       U::Contains(std::vector<std::u16string>{u""}, none)),
            std::tuple(true, false, true, u"0", false, false));
  EXPECT_EQ(U::GetTimeFormat(0, none), U::GetTimeFormat(0, u""));

  // Each call sits in a lambda so that it throws inside EXPECT_THROW and not while the list is
  // built. The index printed on failure tells which entry did not refuse.
  const std::vector<std::function<void()>> refused = {[&] { U::GetMD5Hash(none); },
                                                      [&] { U::GetPasswordMD5Hash(none, {}); },
                                                      [&] { U::EncodeScriptMsg(none); },
                                                      [&] { U::GetHashCode(none); },
                                                      [&] { U::FormatString(none, {}); },
                                                      [&] { U::Split(none, u","); },
                                                      [&] { U::Split(u"a", none); },
                                                      [&] { U::StartsWith(none, u"a"); },
                                                      [&] { U::EndsWith(none, u"a"); },
                                                      [&] { U::EndsWith(u"a", none); },
                                                      [&] { U::RemoveBomHead(none); },
                                                      [&] { U::FormatXMLString(none); },
                                                      [&] { U::ParseXMLString(none); },
                                                      [&] { U::ParseMarqueeMsg(none); },
                                                      [&] { U::ReplaceHtmlTags(none, false); },
                                                      [&] { U::ReplaceSpace(none); }};
  for (std::size_t i = 0; i < refused.size(); ++i) EXPECT_THROW(refused[i](), MissingArgumentError) << i;
}

TEST_F(Utilities, ReadXmlAttributes) {
  pugi::xml_document document;
  document.load_string("<a one='1' hex='ffffffff' ff='ff' bits='101' empty=''/>");
  const pugi::xml_node node = document.first_child();
  EXPECT_EQ(U::ReadXMLStringValue(node, "absent"), std::nullopt);
  EXPECT_TRUE(U::ReadXMLBoolValue(node, "one"));
  EXPECT_EQ(U::ReadXMLIntValue(node, "empty"), 0);
  // The eight hex digits fill all 32 bits, so the signed reading is -1 and not an overflow. In
  // base 2, "101" is 4 + 1 = 5.
  EXPECT_EQ(U::XmlNodeToInt32(node, "hex", 0, 16), -1);
  EXPECT_EQ(U::XmlNodeToUInt32(node, "bits", 0, 2), 5U);
  EXPECT_TRUE(U::XmlNodeToBool(node, "absent", 1, 10) && U::XmlNodeToBool(node, "ff", 0, 16));
  // An empty attribute is false. So is "hex", which reads as -1, although "ff" = 255 is true:
  // being nonzero is not enough. Its default of 1 does not apply, because the attribute is
  // present.
  EXPECT_FALSE(U::XmlNodeToBool(node, "empty", 0, 10) || U::XmlNodeToBool(node, "hex", 1, 16));
  EXPECT_EQ(U::XmlNodeToString(node, "absent"), u"");
  EXPECT_EQ(U::XmlNodeToFloat(node, "absent", 2), 2);
  // The default stands in for an absent attribute only. One that is present but empty throws here,
  // while ReadXMLIntValue above turns the same attribute into 0.
  EXPECT_THROW(U::XmlNodeToFloat(node, "empty", 2), FormatError);
}

TEST_F(Utilities, DigestsAndHashes) {
  EXPECT_EQ(U::GetMD5Hash(u""), u"d41d8cd98f00b204e9800998ecf8427e");
  // The text is hashed as its GBK bytes, B0 A1 for this character, and not as UTF-8, which would
  // give three bytes and another digest.
  EXPECT_EQ(U::GetMD5Hash(u"啊"), U::GetMD5Hash(Hex("B0A1")));
  // Must come before the first SetEncodeKey in this test: without a key, encoding is refused.
  EXPECT_THROW(U::EncodeScriptMsg(u"hello"), InvalidOperationError);
  U::SetEncodeKey(-0x123456789, 77);
  EXPECT_EQ(U::EncodeScriptMsg(u"hello"), u"2274");
  U::SetEncodeKey(-0x123456789, 0);
  const Md5Digest unkeyed = U::GetPasswordMD5Hash(u"hello", Bytes(4));
  // The encoded message is the decimal sum of the digest's 16 bytes, so at most 16 * 255 = 4080.
  // The sum starts from an int 0, which keeps it from wrapping at 256.
  EXPECT_EQ(U::EncodeScriptMsg(u"hello"), TextOf(std::accumulate(unkeyed.begin(), unkeyed.end(), 0)));
  EXPECT_EQ(U::GetHashCode(u""), u"371857150");
  // The explicit length of 5 keeps the zero unit and the "d" after it; built from the literal
  // alone, the string would end at "abc".
  EXPECT_EQ(U::GetHashCode(std::u16string(u"abc\0d", 5)), u"1099313834");
}

TEST_F(Utilities, TextForms) {
  // 258 is 0x0102, so ReadLongToStr lists the low byte first: 2, 1, then zeros. ReadLongToStr2
  // puts the low 32 bits first in hex and adds the high half only when it is nonzero, so 2^32 is
  // "0_1". NumtoTenTh rounds up to whole units of 10000, making 10001 "2万", while
  // FormatCountByTenThousand cuts off: 123456 with one place is 12.3. Asking for 9 places yields
  // three. Each byte of malformed UTF-8 becomes one U+FFFD.
  const std::vector<std::pair<std::u16string, std::u16string>> cases = {
      {U::ReadLongToStr(258), u"2_1_0_0_0_0_0_0"},
      {U::ReadLongToStr2(-1), u"ffffffff_ffffffff"},
      {U::ReadLongToStr2(0x1234), u"1234"},
      {U::ReadLongToStr2(std::int64_t{1} << 32), u"0_1"},
      {U::ReadLongToStr(0), u"0_0_0_0_0_0_0_0"},
      {U::FormatString(u"{1}{{{0}}}{2}", {1.5F, u"中", nullptr}), u"中{1.5}"},
      {U::GetStringValue(u"ab", 2), u"0"},
      {U::GetStringValue(u"ab", 1), u"b"},
      {U::GetFixedSizeString(AsBytes("abc"), 0, 9), u"abc"},
      {U::GetFixedSizeString(Hex("41 C0AF"), 0, 9), u"A\uFFFD\uFFFD"},
      {U::ToUTF8(Hex("EFBBBF EDA080")), u"\uFFFD\uFFFD\uFFFD"},
      {U::RemoveBomHead(u"\uFEFF\uFEFFa"), u"\uFEFFa"},
      {U::NumtoTenTh(10000), u"1万"},
      {U::NumtoTenTh(10001), u"2万"},
      {U::NumtoTenTh(9999.5), u"9999.5"},
      {U::NumtoTenTh(1e-05F) + U::NumtoTenTh(-1e20F), u"1E-05-1E+20"},
      {U::ChangeNumberToChinese(10) + U::ChangeNumberToChinese(11), u"十"},
      {U::FormatCountByTenThousand(9999, 3), u"9999"},
      {U::FormatCountByTenThousand(123456, -1), u"12万"},
      {U::FormatCountByTenThousand(123456, 1), u"12.3万"},
      {U::FormatCountByTenThousand(123456, 2), u"12.34万"},
      {U::FormatCountByTenThousand(10000, 2), u"1.00万"},
      {U::FormatCountByTenThousand(10050, 9), u"1.005万"}};
  for (const auto& [actual, expected] : cases) EXPECT_EQ(ToUtf8(actual), ToUtf8(expected));

  // With one argument given, these are an index past the end, an unclosed brace, a stray closing
  // brace and an index that is no number.
  for (const auto* format : {u"{1}", u"{0", u"}0}", u"{x}"}) EXPECT_THROW(U::FormatString(format, {1}), FormatError);
  // A size beyond the data is cut when reading from offset 0, as in the table above, but is out of
  // range from offset 1.
  EXPECT_THROW(U::GetFixedSizeString(AsBytes("abc"), 1, 9), OutOfRangeError);
  // The separator is a regular expression. The match at the very end leaves an empty last piece.
  EXPECT_THAT(U::Split(u"a1b22c3", uR"(\d+)"), ElementsAre(u"a", u"b", u"c", u""));
  EXPECT_EQ(U::RemoveUTF8Bom(Hex("EFBB")), Hex("EFBB"));
  EXPECT_EQ(U::RemoveUTF8Bom(Hex("EFBBBF41")), Hex("41"));
}

TEST_F(Utilities, ContainsComparesAsACultureDoesWithCase) {
  const std::vector<std::u16string> words = {u"x", u"caf\u00E9", u"Dz"};
  EXPECT_TRUE(U::Contains(words, u"cafe\u0301")) << "canonically equivalent";
  EXPECT_TRUE(U::Contains(std::vector<std::u16string>{u"cafe\u0301"}, u"caf\u00E9"));
  // These differ by accent, by case, or by being the single character U+01F2, which is only
  // compatibility-equivalent to the two letters "Dz". The empty text matches no word either.
  for (const char16_t* other : {u"cafe", u"CAF\u00C9", u"dz", u"\u01F2", u""}) EXPECT_FALSE(U::Contains(words, other));
  EXPECT_FALSE(U::Contains({}, u"x"));
}

TEST_F(Utilities, TimeIsLocalWithTheOffsetOf1970) {
  // POSIX zone signs are reversed, so XXX is UTC+8, with an hour more in summer. The time below is
  // midnight UTC on 1 July 2026: 8:00 shows that the January 1970 offset is used, where summer
  // time would give 9:00.
  setenv("TZ", "XXX-8YYY,M3.5.0,M10.5.0", 1);
  tzset();
  EXPECT_EQ(U::GetTimeFormat(1782864000, u"yyyy_MM_dd H:mm:ss yy"), u"2026_07_01 8:00:00 26");
  Clock::SetNow(Clock::Time(1500ms));
  // At 1.5 seconds this gives 2, while FrameTimer cuts toward zero: 1 here, and -1 for -1.5
  // seconds.
  EXPECT_EQ(U::GetTimestamp(), 2);
  EXPECT_EQ(FrameTimer::GetTimeStamp(), 1);
  Clock::SetNow(Clock::Time(-1500ms));
  EXPECT_EQ(FrameTimer::GetTimeStamp(), -1);

  // The timer must have run for 20 ms first, or a Start that failed to reset it could go
  // unnoticed.
  ASSERT_TRUE(WaitUntil([] { return FrameTimer::getTimer() >= 20; }));
  const double before = Clock::RealTime();
  FrameTimer::Start();
  const auto elapsed = FrameTimer::getTimer();
  // The two clock readings enclose both Start and getTimer, so the bound holds however slow the
  // machine is.
  EXPECT_LE(elapsed, (Clock::RealTime() - before) * 1000);
}

TEST_F(Utilities, DirectoriesForAFile) {
  U::CreateNeedPathDir(Path("a/b/file.txt"));
  EXPECT_TRUE(std::filesystem::is_directory(Path("a/b")));
  EXPECT_FALSE(std::filesystem::exists(Path("a/b/file.txt")));
  // Repeating the call on an existing directory must neither fail nor leave anything in it.
  U::CreateNeedPathDir(Path("a/b/file.txt"));
  EXPECT_TRUE(std::filesystem::is_empty(Path("a/b")));
}

TEST_F(Utilities, GridDistances) {
  EXPECT_EQ(U::GetDistance(1, 1, 4, -1), 3);
  // The distance here is 2^31 + 1, which does not fit in a 32-bit int.
  EXPECT_FALSE(U::IsInRange(std::numeric_limits<int>::min(), 0, 1, 0, 5));
  // Offsets of 5 on both axes are within 5: the bound is inclusive, and a diagonal step counts as
  // one.
  EXPECT_TRUE(U::IsInRange(2, 2, -3, 7, 5));
  EXPECT_TRUE(U::IsOnSameLine(0, 0, -3, 3) && U::IsOnSameLine(2, 5, 2, 9) && U::IsOnSameLine(0, 0, 3, 3));
  EXPECT_FALSE(U::IsOnSameLine(0, 0, 1, 2));
}

TEST_F(Utilities, MarkupBecomesRichText) {
  const auto html = [](std::u16string_view text) { return U::ReplaceHtmlTags(text, false); };
  // FormatXMLString drops spaces and writes a break as the two characters "/n", while
  // ParseXMLString writes a real line break. In ReplaceHtmlTags, a font with both attributes opens
  // colour outside size and closes them in reverse, and an inner font closes only what it opened.
  // A closing tag without an opening one becomes </color>.
  const std::vector<std::pair<std::u16string, const char*>> cases = {
      {U::FormatXMLString(u"<font color='#ff0000' size='20'>a b/n</font><br>"), "<color=\"#ff0000\">ab</color>/n"},
      {U::FormatXMLString(u"size='1'size='2'size='1'"), "size=\"2\""},
      {U::ParseXMLString(u"<font color='#00ff00'>hi</font><br>x<br/>"), "<color=#00ff00>hi</color>\nx\n"},
      {U::ParseMarqueeMsg(u"<a href='x'><u>go</u></a>"), " </color><u>go</color></a>"},
      {U::ParseXMLString(u"<a\nb>c<ab>"), "<a\nb>c </color>"},  // A link tag ends on its own line.
      {html(u"a<br>b</font><font"), "a\nb</color><font"},
      {html(u"<font size='9'\ncolor='red'>a<font size='3'>b</font>c</font>"),
       "<color=red><size=9>a<size=3>b</size>c</size></color>"},
      {html(u"<font color='red' " + std::u16string(200000, u'x') + u">ok</font>"), "<color=red>ok</color>"},
      {U::ReplaceSpace(u"a b"), "a\u00A0b"}};
  for (const auto& [actual, expected] : cases) EXPECT_EQ(ToUtf8(actual), expected);

  // Each "<a" without a ">" on its line must not cost a search of the rest of the line.
  std::u16string unclosed;
  // The line is 100000 characters long, so searching its rest from each of the 50000 tags would
  // take about 2.5 billion steps.
  for (int i = 0; i < 50000; ++i) unclosed += u"<a";
  EXPECT_EQ(U::ParseXMLString(unclosed + u"\nx<a href>"), unclosed + u"\nx </color>");
}

TEST_F(Utilities, ScrambledBlobsRoundTripAndPlainOnesPassThrough) {
  const Bytes blob = QuarCryptUtils::Encode(Hex("00 01 FF"));
  EXPECT_EQ(blob, Hex("0C E460546BC26BFC1DB9FAF0FC 0D B4 66"));
  EXPECT_EQ(QuarCryptUtils::Decode(blob), Hex("00 01 FF"));
  // Starts like a blob but is too short to be one, so it comes back unchanged.
  EXPECT_EQ(QuarCryptUtils::Decode(Hex("0C 01")), Hex("0C 01"));
  // A blob has 13 bytes before its data, so 12 are too few, and encoding nothing gives exactly 13.
  EXPECT_FALSE(QuarCryptUtils::IsEncrypted({}) || QuarCryptUtils::IsEncrypted(ByteView(blob).first(12)));
  const Bytes empty = QuarCryptUtils::Encode({});
  EXPECT_EQ(empty.size(), 13U);
  EXPECT_TRUE(QuarCryptUtils::IsEncrypted(empty));
  EXPECT_THAT(QuarCryptUtils::Decode(empty), IsEmpty());

  std::u16string text;
  for (char16_t unit = 1; unit < 200; ++unit) {
    // The text grows by one unit inside the call, so lengths 1 to 199 are tried, which covers each
    // padding length.
    std::u16string encoded = QuarCryptUtils::EncodeString(text += unit);
    // The URL-safe alphabet must decode to the same text as the standard one.
    std::ranges::replace(encoded, u'+', u'-');
    std::ranges::replace(encoded, u'/', u'_');
    ASSERT_EQ(QuarCryptUtils::DecodeString(encoded), text);
  }
  for (const auto* bad : {u"QQ", u"Q===", u"Q=Q=", u"QQ!="})
    EXPECT_THROW(QuarCryptUtils::DecodeString(bad), FormatError);
}

TEST_F(Utilities, Checksums) {
  // The well-known CRC-32 check value for these nine digits.
  EXPECT_EQ(CRC32::GetCRC32(u"123456789"), 0xCBF43926);
  EXPECT_EQ(FileToCRC32::GetFileCRC32(Path("f")), "-");
  WriteFile(Path("f"), "");
  EXPECT_EQ(FileToCRC32::GetFileCRC32(Path("f")), "0");
  WriteFile(Path("f"), "123456789");
  EXPECT_EQ(FileToCRC32::GetFileCRC32(Path("f")), "CBF43926");
  // Grown to 50 * 1024 * 1024 bytes, the file gets the same "-" as a missing one. An empty file
  // gives "0", without padding to eight digits.
  std::filesystem::resize_file(Path("f"), 52428800);
  EXPECT_EQ(FileToCRC32::GetFileCRC32(Path("f")), "-");
}

TEST_F(Utilities, CsvQuoting) {
  // A doubled quote inside a quoted cell stands for one quote. A cell whose quote never closes is
  // dropped: a,"b,c leaves only "a", and "a,b,c leaves no cell at all, while an empty line still
  // has one empty cell.
  const std::vector<std::pair<std::u16string, std::vector<std::u16string>>> cases = {
      {u"", {u""}},
      {uR"("a,b",c,)", {u"a,b", u"c", u""}},
      {uR"("say""hi""")", {uR"(say"hi")"}},
      {uR"("","""",",")", {uR"("")", uR"(")", u","}},
      {uR"(a,"b,c)", {u"a"}},
      {uR"("a,b,c)", {}},
      {uR"(""a"",""ab,a"b)", {uR"("a")", uR"("a)", uR"(a"b)"}},
      {uR"("a"b",c",""")", {uR"(a"b",c)"}}};
  for (const auto& [line, cells] : cases) EXPECT_EQ(CsvStream::ToArry(line), cells) << ToUtf8(line);
  EXPECT_THAT(Log(), ElementsAre("e CSV数据格式有问题", "e CSV数据格式有问题", "e CSV数据格式有问题"));
}

}  // namespace
}  // namespace quar::test
