/*
 * Checks the GB2312 code page in both directions: single mappings, whole tables, work buffers,
 * ranges and split input. Small hand-written cases fix the substitution rules, a sweep compares
 * two-byte codes with iconv, and a digest over both tables pins the remaining mappings. The buffer
 * tests use the overloads that return a view of a block and report the used length separately.
 */
#include <iconv.h>

#include "core/gb2312.h"
#include "platform/system/digest.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

TEST(GB2312, EncodesWithBestFitAndQuestionMarks) {
  const GB2312 encoding;
  // Three outcomes are mixed here: an exact code (0x554A gives B0A1), a best fit (0xAA, the raised
  // a, gives 61), and 3F, the question mark, for units without either. Lone surrogates such as
  // 0xD800 take the last path.
  const std::vector<std::pair<char16_t, const char*>> cases = {
      {0, "00"},      {u'A', "41"},   {0x554A, "B0A1"}, {0x20AC, "80"},   {0xF8F5, "FF"},
      {0xAA, "61"},   {0xB2, "32"},   {0xA2, "A1E9"},   {0xE000, "AAA1"}, {0x3004, "3F"},
      {0xD800, "3F"}, {0xFFFD, "3F"}, {0x200B, "3F"},   {0xFFE9, "3F"},   {0xFFEE, "3F"}};
  for (const auto& [unit, code] : cases) EXPECT_EQ(encoding.GetBytes({&unit, 1}), Hex(code)) << code;
  // The unit 0xFFFF is refused with an exception instead of becoming a question mark.
  EXPECT_THROW(encoding.GetBytes(u"a\xFFFF"), OutOfRangeError);
}

TEST(GB2312, DecodesWhateverItIsGiven) {
  const GB2312 encoding;
  // A bad pair uses up both bytes and gives one question mark, as 8130 does, while a lead byte at
  // the end of the input gives one by itself.
  const std::vector<std::pair<const char*, std::u16string>> cases = {
      {"B0A141", u"啊A"}, {"41B0", u"A?"},      {"8130", u"?"},      {"8100", u"?"},
      {"FEFF", u"?"},     {"80FF", u"€\uF8F5"}, {"AAA1", u"\uE000"}, {"00", {0}}};
  for (const auto& [code, text] : cases) {
    const Bytes bytes = Hex(code);
    EXPECT_EQ(encoding.GetString(bytes), text) << code;
    EXPECT_EQ(encoding.GetCharCount(bytes, 0, static_cast<int>(bytes.size())), std::ssize(text));
  }
}

TEST(GB2312, AgreesWithTheSystemsConverterAndRoundTripsEveryPair) {
  const GB2312 encoding;
  const std::unique_ptr<void, decltype(&iconv_close)> peer(iconv_open("UTF-16LE", "GBK"), &iconv_close);
  int compared = 0;
  // The loop leaves 126 lead bytes with 190 trail bytes each, 23940 pairs, once the three excluded
  // trail ranges are skipped.
  for (int code = 0x8140; code <= 0xFEFE; ++code) {
    Bytes pair = {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)};
    if (pair[1] < 0x40 || pair[1] == 0x7F || pair[1] == 0xFF) continue;
    const std::u16string text = encoding.GetString(pair);
    ASSERT_EQ(encoding.GetBytes(text), pair);

    std::u16string expected(1, 0);
    auto* in = reinterpret_cast<char*>(pair.data());
    auto* out = reinterpret_cast<char*>(expected.data());
    std::size_t inLeft = 2;
    std::size_t outLeft = 2;
    // Pairs that iconv cannot convert exactly are left out of the comparison, but their round trip
    // has already been checked above.
    if (iconv(peer.get(), &in, &inLeft, &out, &outLeft) != 0) continue;
    ASSERT_EQ(text, expected) << code;
    ++compared;
  }
  // Without this floor the test would pass even if iconv rejected every pair.
  EXPECT_GT(compared, 21000);
}

// The build generates both tables from the build machine's ICU, and another version of ICU must not change a single
// mapping unnoticed: every stored text and every table file reads through them. Should this digest change, compare the
// mappings that moved with the code page before taking the new value.
TEST(GB2312, BothTablesMapAsTheyAlwaysHave) {
  const GB2312 encoding;
  const auto byte = [](int value) { return static_cast<std::uint8_t>(value); };
  std::u16string units;
  // Stops short of 0xFFFF, which GetBytes refuses.
  for (char16_t unit = 0; unit < 0xFFFF; ++unit) units += unit;
  // Every code begins with a byte that tells its length, so the codes of all units in a row keep them apart.
  Bytes mappings = ToBytes(encoding.GetBytes(units));

  std::u16string decoded;
  // Single bytes are decoded one call at a time, or a lead byte would join with the byte after it.
  for (int single = 0; single <= 0xFF; ++single) decoded += encoding.GetString(Bytes{byte(single)});
  Bytes pairs;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0; trail <= 0xFF; ++trail) pairs.insert(pairs.end(), {byte(lead), byte(trail)});
  }
  decoded += encoding.GetString(pairs);
  ASSERT_EQ(decoded.size(), 0x100U + pairs.size() / 2);
  for (const char16_t unit : decoded) mappings.insert(mappings.end(), {byte(unit), byte(unit >> 8)});

  EXPECT_EQ(Md5Hex(mappings), "13cf62d833cf53d5946c15b887c3bdfd");
}

TEST(GB2312, WorkBuffersGrowInBlocksAndAreReused) {
  GB2312 encoding;
  int length = 0;
  const Bytes encoded = ToBytes(encoding.GetBytes(std::u16string(600, u'啊'), length));
  EXPECT_EQ(std::pair(encoded.size(), length), std::pair(std::size_t{2048}, 1200));
  EXPECT_EQ(AllocationsOf([&] { encoding.GetBytes(u"short", length); }).count, 0U);
  // Skipping the first pair leaves 1198 bytes, or 599 characters. The 848 bytes of the block
  // behind the text count as one character each.
  EXPECT_EQ(encoding.GetChars(encoded, 2, 2046).size(), 2048U);
  EXPECT_EQ(encoding.CharCount(), 599 + 848);

  const std::span<const char16_t> chars = encoding.GetChars(Hex("41 B0A1"));
  EXPECT_EQ(std::u16string(chars.begin(), chars.begin() + encoding.CharCount()), u"A啊");
  EXPECT_EQ(encoding.GetChars(Hex("41")).size(), 2048U) << "the work buffer never shrinks";

  QuarUnicodeEncoding unicode;
  const ByteView shared = unicode.GetBytes(u"ab", length);
  EXPECT_EQ(std::pair(shared.size(), length), std::pair(std::size_t{1024}, 4));
  EXPECT_EQ(ToBytes(shared.first(4)), Hex("6100 6200"));
  EXPECT_EQ(unicode.GetBytes(std::u16string(513, u'x'), length).size(), 2048U);
  EXPECT_EQ(length, 1026);
}

TEST(GB2312, ChecksRanges) {
  const GB2312 encoding;
  Bytes bytes(3);
  // Writing starts at offset 1, so the first byte stays 00. From offset 2 only one byte is left
  // for a two-byte code.
  EXPECT_EQ(encoding.GetBytes(u"a啊", 1, 1, bytes, 1), 2);
  EXPECT_EQ(bytes, Hex("00B0A1"));
  EXPECT_THROW(encoding.GetBytes(u"a啊", 1, 1, bytes, 2), OutOfRangeError);
  EXPECT_THROW(encoding.GetString(bytes, 2, 2), OutOfRangeError);
  // The result equals (1073741822 + 1) * 2. One more character would give 2147483648, which no
  // longer fits an int.
  EXPECT_EQ(encoding.GetMaxByteCount(1073741822), 2147483646);
  EXPECT_THROW(encoding.GetMaxByteCount(1073741823), OutOfRangeError);
  EXPECT_THROW(encoding.GetMaxCharCount(-1), OutOfRangeError);
}

TEST(GB2312, TheDecoderCarriesALeadByteToTheNextPiece) {
  GB2312::GB2312Decoder decoder;
  const Bytes bytes = Hex("41 B0 A1 42");
  std::u16string text(3, 0);
  // The first piece ends in B0, which yields nothing yet. The decoder keeps it until A1 arrives.
  EXPECT_EQ(decoder.GetChars(bytes, 0, 2, text, 0), 1);
  EXPECT_EQ(decoder.GetChars(bytes, 2, 2, text, 1), 2);
  EXPECT_EQ(text, u"A啊B");
}

}  // namespace
}  // namespace quar::test
