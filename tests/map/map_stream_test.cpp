/*
 * Pins the byte layouts that MapStore writes and MapLoad reads back, and what both do at the ends
 * of their arrays. The writer fills the caller's array until a write no longer fits, then goes on
 * in a larger one of its own. The reader moves a position through its array; a text that does not
 * fit leaves its target as it was, and a list fills up with its last item.
 */
#include "map/map_load.h"
#include "map/map_store.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

MapLoad Reader(const char* hex) {
  const Bytes bytes = Hex(hex);
  return {bytes.data(), static_cast<int>(bytes.size())};
}

TEST(MapStreams, EveryFormRoundTrips) {
  MapStore store;
  store.WriteInt8(-1);
  store.WriteInt16(-1);
  // Cut to its low 16 bits, FFFE, which reads back as -2 when signed.
  store.WriteUInt16(0x1FFFE);
  store.WriteDouble(2);
  store.WriteUTF8String(u"a中");
  store.WriteStringNoLen(u"b");
  store.WriteWideStr(u"cd");
  // Of the 7 bytes, e and f take 4 and zeros the rest, so g and h are dropped and the text stays
  // terminated.
  store.WriteUnicodeLen(u"efgh", 7);
  store.WriteWideStrNoLen(u"\u0100");
  store.WriteUserData(Hex("0102"));
  // The counts before texts are in bytes and include the terminator: 4 + 1 for the UTF-8 text, 4 +
  // 2 for the wide one.
  ASSERT_EQ(ToBytes(Slice(*store.GetData(), 0, store.GetLength())),
            Hex("FF FFFF FEFF 0000000000000040  05000000 61E4B8AD00  6200  06000000 630064000000  65006600000000"
                "00010000  02000000 0102"));

  MapLoad& load = MapLoad::Load(store.GetData(), store.GetLength());
  int zeroExtended8 = 0;
  int zeroExtended16 = 0;
  std::int16_t negative = 0;
  double real = 0;
  std::array<std::u16string, 5> texts;
  Bytes data;
  load.ReadInt8(zeroExtended8);
  load.ReadInt16(zeroExtended16);
  load.ReadInt16(negative);
  load.ReadDouble(real);
  load.ReadString(texts[0]);
  load.ReadStringNoLen(texts[1]);
  load.ReadWideStr(texts[2]);
  load.ReadUnicodeLen(texts[3], 7);
  load.ReadWideStrNoLen(texts[4]);
  load.ReadUserData(data);
  EXPECT_EQ(std::tuple(zeroExtended8, zeroExtended16, negative, real, data),
            std::tuple(255, 65535, -2, 2, Hex("0102")));
  EXPECT_THAT(texts, ElementsAre(u"a中", u"b", u"cd", u"ef", u"\u0100"));
  EXPECT_EQ(load.GetRemain(), 0);

  load.Close();
  // Closing the reader wipes the array that it shares with the writer.
  EXPECT_THAT(*store.GetData(), testing::Each(0));
}

TEST(MapStreams, TheWriterDoublesAndLeavesTheCallersArray) {
  const SharedBytes own = Share(Bytes(5, 9));
  MapStore store(own, 4);
  store.WriteUInt8(1);
  store.WriteUInt64(2);
  // Doubling 4 gives 8, which is less than the 1 + 8 bytes needed, so the larger number wins. The
  // next growth does double, from 9 to 18.
  EXPECT_THAT(*store.GetData(), SizeIs(9));
  // The source lies in the very array that this write outgrows, so the old bytes must last until
  // they are copied.
  store.WriteUserData(ByteView(*store.GetData()).first(2));
  EXPECT_EQ(*store.GetData(), Hex("01 0200000000000000 02000000 0102 000000"));
  // The fifth byte lies beyond the length handed over and keeps its 9.
  EXPECT_EQ(*own, Hex("01 00 00 00 09"));

  // Moves the position from 15 to -1.
  store.IncPosi(-16);
  EXPECT_THROW(store.WriteUInt8(1), OutOfRangeError);
}

TEST(MapStreams, MalformedTextGivesAReplacementForEachMaximalSubpart) {
  // C0, AF and the cut-off pair E1 80 give one replacement each, then F5 and BB one each.
  MapLoad load = Reader("05000000 C0AFE180 00  F5BB 00");
  std::array<std::u16string, 2> texts;
  load.ReadUTF8String(texts[0]);
  load.ReadUTF8StringNoLen(texts[1], 0);
  EXPECT_THAT(texts, ElementsAre(std::u16string(3, 0xFFFD), std::u16string(2, 0xFFFD)));
}

TEST(MapStreams, AFieldThatDoesNotFitConsumesOnlyItsCount) {
  const std::vector<std::tuple<const char*, void (MapLoad::*)(std::u16string&), int>> cases = {
      {"03000000 6162", &MapLoad::ReadUTF8String, 4}, {"FFFFFFFF 6162", &MapLoad::ReadUTF8String, 4},
      {"00000000", &MapLoad::ReadUTF8String, 4},      {"010000", &MapLoad::ReadUTF8String, 0},
      {"6162", &MapLoad::ReadStringNoLen, 0},         {"FEFFFF7F 6100", &MapLoad::ReadWideStr, 4},
      {"01000000 00", &MapLoad::ReadWideStr, 4},      {"6100 00", &MapLoad::ReadWideStrNoLen, 0}};
  for (const auto& [hex, read, consumed] : cases) {
    MapLoad load = Reader(hex);
    std::u16string text = u"old";
    (load.*read)(text);
    // GetLength tells the position: 4 once a count was read, 0 where the count itself or a text
    // without one does not fit.
    EXPECT_EQ(load.GetLength(), consumed) << hex;
    // Puts the position before the start, where reading must leave the text alone too.
    load.IncPosi(-100);
    (load.*read)(text);
    EXPECT_EQ(text, u"old") << hex;
  }

  MapLoad field = Reader("6100FFFF 6200");
  std::u16string first;
  std::u16string second;
  field.ReadUTF8StringNoLen(first, 3);
  field.ReadStringNoLen(second);
  EXPECT_EQ(std::tuple(first, second, field.GetLength()), std::tuple(u"a", u"b", 6))
      << "a field of 3 bytes and one more";

  MapLoad load = Reader("61 00 62");
  std::u16string text;
  // The text is stored before the step over the oversized field throws.
  EXPECT_THROW(load.ReadUTF8StringNoLen(text, std::numeric_limits<int>::max()), Error);
  EXPECT_EQ(text, u"a");
  EXPECT_TRUE(!load.Seek(4) && load.Seek(1));
  // Two bytes are left, too few for a count. Unlike a text, the data is then emptied.
  Bytes data(1);
  load.ReadUserData(data);
  EXPECT_THAT(data, IsEmpty());
  EXPECT_THROW(MapLoad(Share(Bytes(1)), 2), OutOfRangeError);
}

TEST(MapStreams, ListsRepeatTheirLastItemWithinALimit) {
  std::vector<int> numbers;
  // The count promises three numbers but the bytes hold one, which fills the other places.
  Reader("03000000 07000000").ReadInt32List(numbers);
  EXPECT_THAT(numbers, ElementsAre(7, 7, 7));
  Reader("FFFFFFFF").ReadInt32List(numbers);
  EXPECT_THAT(numbers, IsEmpty());
  // The count is 65537, which is still accepted; one more throws.
  Reader("01000100 00").ReadInt32List(numbers);
  EXPECT_THAT(numbers, SizeIs(65537));
  EXPECT_THROW(Reader("02000100 00").ReadInt32List(numbers), OutOfRangeError);

  MapLoad::TextList texts;
  // An empty text gives a null entry, and the missing third shares the second one's object.
  Reader("03000000 00000000 02000000 6100").ReadStringList(texts);
  EXPECT_THAT(texts, ElementsAre(nullptr, testing::Pointee(std::u16string(u"a")), texts.at(1)));
}

}  // namespace
}  // namespace quar::test
