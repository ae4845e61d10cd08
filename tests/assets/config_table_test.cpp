/*
 * Tests `GameConfigData`, which finds records through an index of keys and fills typed items from
 * them, all at once or on request. `Item` lists the properties that a record can set, and the
 * fixture loads files from the writer or from hex written by hand. The cases cover what a damaged
 * or mislabelled record leaves behind and which of two records with one key wins.
 */
#include "assets/game_config_data.h"
#include "example/formats/table_writer.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

using testing::Key;
using testing::UnorderedElementsAre;

// A base class whose members `Item` lists among its own properties. The default of 9 shows whether
// a record has touched `weight`.
struct Weighted : ConfigBaseData {
  float weight = 9;
  double precise = 0;
};

struct Item : Weighted {
  std::uint32_t id = 0;
  int cached = 0;
  std::int64_t tooWide = 0;
  std::u16string name;
  bool rare = false;
  std::int16_t level = 0;

  std::uint32_t dataKey() const override { return id; }
  // A property's number in a record follows from this order, but `cached`, which is marked, and
  // the 64-bit `tooWide` take none: `id` is 0, `name` 1, `rare` 2, `level` 3, `weight` 4 and
  // `precise` 5.
  static constexpr std::tuple kProperties{&Item::id,      NotConfigParseAttribute{&Item::cached},
                                          &Item::tooWide, &Item::name,
                                          &Item::rare,    &Item::level,
                                          &Item::weight,  &Item::precise};
};

struct Tables : EngineTest {
  void Load(const std::vector<example::TableRecord>& records, bool parseAll) {
    table.SetRawData(Share(example::WriteConfigTable(records)), parseAll, "items");
  }
  /// One record, indexed under 7, behind a marker that is not ours and a byte of filler.
  void LoadByHand(const std::string& record) {
    Bytes file = Hex("000000000000000000 0F000000 01000000  07000000 00000000 0000  EE" + record);
    // Puts the record's length into its index entry. Only one byte is written, so a record must
    // stay below 256 bytes.
    file[25] = static_cast<std::uint8_t>(Hex(record).size());
    table.SetRawData(Share(file), true, "items");
  }

  GameConfigData<Item> table;
};

TEST_F(Tables, ReadAFileWrittenByHand) {
  // The properties come with 4 first: each one carries its number, so their order is free.
  LoadByHand("04 0000C03F  00 07000000  01 03000000 1BEAFB  02 01  03 FEFF");
  const auto item = table.GetData(7);
  ASSERT_TRUE(item);
  EXPECT_EQ(std::tuple(item->name, item->rare, item->level, item->weight), std::tuple(u"A啊", true, -2, 1.5F));
}

TEST_F(Tables, AnUnreadablePropertyEndsItsRecord) {
  // Property 5 is a double, which cannot be read, so the `rare` that follows is lost while the
  // `id` before it is kept.
  LoadByHand("00 07000000  05 0000000000000000  02 01");
  EXPECT_FALSE(table.GetData(7)->rare);
  // Number 6 is past the last property, and nothing was read before it, so no item is stored.
  LoadByHand("06");
  EXPECT_EQ(table.TotalCount(), 0);
  EXPECT_THAT(
      Log(),
      ElementsAre("e GameConfigData not supported type doubleor pos = 5 override property num  configName  items",
                  "e GameConfigData not supported type or pos = 6 override property num  configName  items"));
}

TEST_F(Tables, ALazyLoadParsesOnlyWhatIsAskedFor) {
  // Before any load there is no map at all; after loading an empty file there is an empty one.
  EXPECT_FALSE(table.GetAllData(false));
  Load({}, false);
  EXPECT_THAT(*table.GetAllData(true), IsEmpty());

  // Two records share key 7, and the one indexed under 5 holds the id 12.
  const SharedBytes file =
      Share(example::WriteConfigTable({{7, {7U, u"first"}}, {7, {7U, u"second"}}, {5, {12U}}, {8, {8U}}, {9, {0U}}}));
  table.SetRawData(file, false, "items");
  EXPECT_EQ(table.TotalCount(), 0);
  // On request the first entry of a key wins; the full parse at the end of this test keeps the
  // second.
  EXPECT_EQ(table.GetData(7)->name, u"first");
  EXPECT_EQ(table.GetData(7), table.GetData(7));
  EXPECT_EQ(table.TotalCount(), 1);
  // Parsing unscrambles a record's strings in the file itself.
  const auto stillScrambled = [&](std::string_view text) {
    Bytes scrambled = BytesOf(text);
    XorBytes(scrambled, ByteArray::XORKey);
    return AsText(*file).find(AsText(scrambled)) != std::string_view::npos;
  };
  EXPECT_FALSE(stillScrambled("first"));
  EXPECT_TRUE(stillScrambled("second")) << "the later entry of id 7 was parsed";

  // The order matters. No entry has key 12, so that fails first; asking for 5 then parses its
  // record, which is stored under its own id, and 12 is found on the next line.
  EXPECT_FALSE(table.GetData(12) || table.GetData(5));
  EXPECT_TRUE(table.GetData(12));
  // Passing `false` gives just what this call parsed: 8, and a null for 9, whose record holds the
  // id 0.
  EXPECT_THAT(*table.GetAllData(false), UnorderedElementsAre(Key(8), testing::Pair(9, nullptr)));
  const auto live = table.GetAllData(true);
  EXPECT_THAT(*live, UnorderedElementsAre(Key(7), Key(8), Key(12)));

  Load({{7, {7U, u"first"}}, {7, {7U, u"second"}}}, true);
  // A new load empties the map that was handed out earlier, so holders of `live` do not see the
  // new items.
  EXPECT_THAT(*live, IsEmpty());
  EXPECT_EQ(table.GetAllData(false)->at(7)->name, u"second");
}

TEST_F(Tables, CheckEveryCountAgainstTheFile) {
  const Bytes file = example::WriteConfigTable({{1, {1U, u"name"}}});
  for (std::size_t size = 0; size < file.size(); ++size) {
    EXPECT_THROW(table.SetRawData(Share(ToBytes(ByteView(file).first(size))), true, ""), OutOfRangeError) << size;
  }
  for (const std::size_t field : {9U, 13U, 21U, 33U}) {
    // The largest signed 32-bit number and the smallest, which a check made only against the upper
    // end would let through.
    for (const std::uint32_t value : {0x7FFFFFFFU, 0x80000000U}) {
      Bytes damaged = file;
      StoreLittle(&damaged[field], value);
      const auto load = [&] { EXPECT_THROW(table.SetRawData(Share(damaged), true, ""), OutOfRangeError) << field; };
      // The claim has to be refused before room is made for it.
      EXPECT_LT(AllocationsOf(load).bytes, 100000U);
    }
  }
  // The record ends right after the number of `weight`, which then becomes 0 and does not keep its
  // default of 9.
  LoadByHand("00 07000000  04");
  EXPECT_EQ(table.GetData(7)->weight, 0);
}

TEST_F(Tables, EntriesBeforeACutIndexStayRegistered) {
  // The count claims three entries, but the file ends within the third.
  const Bytes file =
      Hex("000000000000000000 18000000 03000000  07000000 00000000 0500  08000000 00000000 0500"
          "00 07000000");
  EXPECT_THROW(table.SetRawData(Share(file), false, "items"), OutOfRangeError);
  // Both complete entries point at the same five bytes, a record with the id 7, so only the first
  // of them matches.
  EXPECT_EQ(table.GetData(7)->id, 7U);
  EXPECT_FALSE(table.GetData(8)) << "its record holds the key 7";
}

TEST_F(Tables, PropertiesCanBeReachedWithoutTheirTypes) {
  const PropertyWrapper<Item, float> typed(&Item::weight);
  const IPropertyWrapper& wrapper = typed;
  const auto item = std::make_shared<Item>();
  wrapper.SetValue(item, 2.5F);
  EXPECT_EQ(wrapper.GetValue(item).Get<float>(), 2.5F);
  EXPECT_THROW(wrapper.SetValue(item, nullptr), MissingArgumentError);
  // The number 5 is no `Item`, so the untyped wrapper refuses it by a cast error.
  EXPECT_THROW(wrapper.GetValue(5), InvalidCastError);
}

}  // namespace
}  // namespace quar::test
