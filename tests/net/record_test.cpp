#include "net/command_records.h"
#include "net/net_msg_pool_manager.h"
#include "net/zero_array_struct.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

Bytes Written(CppStruct& record) {
  CppStruct::sByteArray.SetLength(0);
  record.GetData();
  return ToBytes(CppStruct::sByteArray.Data());
}

struct Item : Record<Item>, IClear, INetMsgParsePost {
  std::uint8_t id = 0;
  std::string history;
  static constexpr std::tuple kFields{&Item::id};

  void Clear() override { history += 'c'; }
  void OnPostParseSet() override { history += 'p'; }
  void OnPostParseGet() override { history += 'g'; }
};

enum class Colour { Red };

struct Header : Message<Header> {
  std::uint8_t kind = 0;
  static constexpr std::tuple kFields{&Header::kind};
};

struct Everything : Message<Everything, Header> {
  static constexpr std::uint16_t __value = 0x1234;

  bool yes = false;
  std::int8_t signedByte = 0;
  Colour colour{};
  int hidden = 0;
  std::int64_t wide = 0;
  double real = 0;
  BoolFlagUShort flags;
  std::u16string name;
  std::array<std::int16_t, 2> pair{};
  std::array<std::uint8_t, 2> block{};
  stVector3 place;
  std::shared_ptr<Item> item;
  ZeroArrayStruct_ByteCount<bool> list;
  static constexpr std::tuple kFields{
      &Everything::yes,  &Everything::signedByte, &Everything::colour, HideInCppStruct{&Everything::hidden},
      &Everything::wide, &Everything::real,       &Everything::flags,  CppStructString{&Everything::name, 4},
      &Everything::pair, &Everything::block,      &Everything::place,  &Everything::item,
      &Everything::list};
};

struct SameAgain : Message<SameAgain, Everything> {};

const Bytes kEverything =
    Hex("3412 07  01  FEFFFFFFFFFFFFFF 000000000000F03F 0880  4100 4200  0100 FFFF  0506"
        "0000803F 00004040 00000040  00  02 01 00");

using Records = EngineTest;

TEST_F(Records, GoOnTheWireFieldByField) {
  SameAgain message;
  message.kind = 7;
  message.yes = true;
  message.hidden = message.signedByte = 9;
  message.wide = -2;
  message.real = 1;
  message.flags.setValue(3, true);
  message.flags.setValue(15, true);
  message.name = u"ABC";
  message.pair = {1, -1};
  message.block = {5, 6};
  message.place.SetValue({1, 2, 3});
  message.list.pushbackRange({false, true, false}, 1, -1);
  EXPECT_EQ(Written(message), kEverything);

  int offset = 0;
  auto read = Everything::From(kEverything, offset);
  EXPECT_EQ(offset, std::ssize(kEverything));
  EXPECT_EQ(read.name, u"AB");
  EXPECT_EQ(Written(read), kEverything);
  Bytes two = kEverything;
  two[3] = 2;
  EXPECT_FALSE(Everything::From(two).yes);
  EXPECT_THAT(read.members(), SizeIs(14));
  EXPECT_TRUE(read.members()[8].length == 4 && read.members()[9].IsArray &&
              read.members()[11].name == "quar::stVector3");
  EXPECT_THAT(read.members()[12].name, testing::EndsWith("::Item"));

  for (std::size_t size = 0; size < kEverything.size(); ++size) {
    EXPECT_THROW(read.SetData(ByteView(kEverything).first(size)), OutOfRangeError) << size;
  }
}

TEST_F(Records, AMessageNeedsACommandId) {
  Header header;
  EXPECT_THAT([&] { header.GetSendData(false); },
              testing::ThrowsMessage<Error>(testing::EndsWith("::Header cmd is 0")));
  header.cmd = 5;
  EXPECT_EQ(header.GetSendData(false)[6], 5);

  Everything message;
  message.cmd = 0;
  EXPECT_EQ(message.GetSendData(false)[6], 0x34);
}

TEST_F(Records, RegisteredFunctionsReplaceTheFieldsOfObjectsNotYetUsed) {
  Item used = Item::From(Hex("01"));
  Written(used);
  NetMsgParser::Register(
      typeid(Item), [](CppStruct& target, ByteView, int& offset) { dynamic_cast<Item&>(target).id = 9, offset += 2; },
      [](CppStruct&) { CppStruct::sByteArray.WriteShort(-1); });

  used.SetData(Hex("02"));
  EXPECT_EQ(Written(used), Hex("02"));
  Item fresh = Item::From(Hex("02"));
  EXPECT_EQ(std::pair(fresh.id + 0, used.history + fresh.history), std::pair(9, std::string("p")));
  EXPECT_EQ(Written(fresh), Hex("FFFF"));

  ZeroArrayStruct<Item> list;
  list.pushback(used);
  EXPECT_EQ(Written(list), Hex("01000000 FFFF"));
  list.SetData(Hex("01000000 0000"));
  EXPECT_EQ(list.items[0]->history, "cp");
}

TEST_F(Records, CountedArraysOfNumbers) {
  ZeroArrayStruct<int> ints;
  ints.pushback(1);
  EXPECT_THAT(ints.items, SizeIs(1));
  ints.pushback(2);
  EXPECT_THAT(ints.items, SizeIs(18));
  EXPECT_EQ(Written(ints), Hex("02000000 01000000 02000000"));
  ints.SetData(Hex("01000000 FFFFFFFF"));
  EXPECT_THAT(ints.items, ElementsAre(-1));
  ints.count = 2;
  EXPECT_THROW(Written(ints), OutOfRangeError);

  ZeroArrayStruct_ByteCount<std::uint8_t> bytes;
  bytes.count = 2;
  bytes.SetItems(Hex("0A 0B 0C"), 1);
  bytes.count = 3;
  EXPECT_EQ(Written(bytes), Hex("03 0B 0C 00"));
  bytes.pushbackRange(Bytes(252), 0, 999);
  EXPECT_THROW(bytes.pushback(0), OverflowError);
  EXPECT_EQ(bytes.GetCount(), 255);

  ZeroArrayStruct<float> floats;
  floats.SetData(Hex("02000000 0000C03F 000080BF"));
  EXPECT_THAT(floats.items, ElementsAre(1.5F, -1.0F));
  EXPECT_EQ(Written(floats), Hex("02000000 0000C03F 000080BF"));

  ZeroArrayStruct<std::int64_t> unsent;
  unsent.SetData(Hex("02000000"));
  EXPECT_THAT(unsent.items, ElementsAre(0, 0));
  EXPECT_EQ(Written(unsent), Hex("02000000"));
}

TEST_F(Records, CountsFromTheWireAreCheckedBeforeAnythingIsAllocated) {
  const auto expectRefused = [](auto list) {
    for (const char* count : {"FFFFFFFF", "FFFFFF7F", "00000001"}) {
      const Bytes body = Hex(std::string(count) + "00000000");
      EXPECT_LT(AllocationsOf([&] { EXPECT_THROW(list.SetData(body), OutOfRangeError); }).bytes, 10000U);
      EXPECT_EQ(list.count, 0);
    }
  };
  struct Empty : Record<Empty> {};
  expectRefused(ZeroArrayStruct<std::uint8_t>());
  expectRefused(ZeroArrayStruct<float>());
  expectRefused(ZeroArrayStruct<double>());
  expectRefused(ZeroArrayStruct<Item>());
  expectRefused(ZeroArrayStruct<Empty>());

  // Nothing on the wire vouches for elements that take no bytes, so their number has a limit of its own.
  const auto expectLimited = [](auto list) {
    list.SetData(Hex("00000100"));
    EXPECT_EQ(list.count, 65536);
    EXPECT_THAT(list.items, SizeIs(65536));
    EXPECT_THROW(list.SetData(Hex("01000100")), OutOfRangeError);
    EXPECT_EQ(list.count, 65536);
  };
  expectLimited(ZeroArrayStruct<double>());
  expectLimited(ZeroArrayStruct<Empty>());
}

TEST_F(Records, CountedArraysReuseTheirElements) {
  ZeroArrayStruct_ByteCount<Item> shrinking, growing, fresh;
  shrinking.SetData(Hex("04 01020304"));
  const auto before = shrinking.items;
  const auto copy = shrinking;
  shrinking.SetData(Hex("01 09"));
  EXPECT_THAT(shrinking.items, ElementsAre(before[0]));
  EXPECT_EQ(copy.items[0]->id, 1);

  fresh.SetData(Hex("01 09"));
  growing.SetData(Hex("00"));
  growing.SetData(Hex("04 05060708"));
  EXPECT_THAT(growing.items, ElementsAre(before[1], before[2], before[3], Not(fresh.items[0])));
  EXPECT_EQ(before[0]->history + "|" + before[1]->history, "|c");
}

TEST_F(Records, TheBuiltInCommands) {
  stCheckSignalCmd signal(Hex("0000 01 02 4100 42"));
  EXPECT_EQ(signal.address, u"A\uFFFD");
  signal.address = u"A";
  EXPECT_EQ(Written(signal), Hex("FFFE 01 02 4100" + std::string(92, '0')));
  EXPECT_EQ(stCheckSignalCmd(Hex("FFFE 01 02 41")).address, u"");
  signal.address = std::u16string(30, u'x');
  const Bytes cut = Written(signal);
  EXPECT_EQ(std::pair(cut.size(), stCheckSignalCmd(cut).address), std::pair(std::size_t{52}, std::u16string(24, u'x')));

  int offset = 1;
  unMapId map(Hex("EE 00 01 0200 0300 FFFF"), offset);
  EXPECT_EQ(std::tuple(map.lineid, map.mapid, map.clonemapid, map.svrid, offset), std::tuple(1, 2, 3, -1, 9));
}

TEST_F(Records, VectorsReadTheirWireOrderAndForgetTheirValueWhenTheirListIsReadAgain) {
  const Bytes wire = Hex("EE 0000803F 00004040 00000040");
  int offset = 1;
  stVector3 place(wire, offset);
  EXPECT_EQ(std::pair(place.Value(), offset), std::pair(Vector3(1, 2, 3), 13));
  offset = 1;
  EXPECT_EQ(stVector2(wire, offset).Value(), Vector2(1, 3));
  EXPECT_EQ(offset, 9);

  ZeroArrayStruct<stVector3> path;
  path.SetData(Hex("01000000 0000803F 00004040 00000040"));
  const auto first = path.items[0];
  EXPECT_EQ(first->Value(), Vector3(1, 2, 3));
  path.SetData(Hex("01000000 00000040 00000040 00000040"));
  EXPECT_EQ(path.items[0], first);
  EXPECT_EQ(first->Value(), Vector3(2, 2, 2));

  // A registered reader fills the elements of a list without their own `SetData`.
  NetMsgParser::Register(typeid(stVector2),
                         [](CppStruct& target, ByteView data, int& at) {
                           dynamic_cast<stVector2&>(target).X = data[static_cast<std::size_t>(at)], at += 8;
                         },
                         {});
  ZeroArrayStruct<stVector2> flat;
  flat.SetData(Hex("01000000 0500000000000000"));
  EXPECT_EQ(flat.items[0]->Value(), Vector2(5, 0));
  flat.SetData(Hex("01000000 0600000000000000"));
  EXPECT_EQ(flat.items[0]->Value(), Vector2(6, 0));
}

TEST_F(Records, ThePoolHandsOutTheOldestFirstOnceForEachReturn) {
  auto& pool = NetMsgPoolManager::Instance();
  const auto a = std::make_shared<unMapId>();
  const auto b = std::make_shared<unMapId>();
  for (const auto& map : {a, b, a}) pool.PushNetMsg2Pool(map);
  EXPECT_EQ(pool.GetPooledObject<unMapId>(), a);
  EXPECT_EQ(pool.GetPooledObject<unMapId>(), b);
  EXPECT_EQ(pool.GetPooledObject<unMapId>(Hex("00 01 0200 0300 0400")), a);
  EXPECT_EQ(a->svrid, 4);
  EXPECT_NE(pool.GetPooledObject<unMapId>(), a);
}

TEST_F(Records, APooledVectorAnswersFromTheMessageItLastRead) {
  auto& pool = NetMsgPoolManager::Instance();
  const auto vector = pool.GetPooledObject<stVector2>(Hex("0000803F 00000040"));
  EXPECT_EQ(vector->Value(), Vector2(1, 2));
  vector->Y = 5;
  EXPECT_EQ(vector->Value(), Vector2(1, 2));

  pool.PushNetMsg2Pool(vector);
  EXPECT_EQ(pool.GetPooledObject<stVector2>(Hex("00004040 00000000")), vector);
  EXPECT_EQ(vector->Value(), Vector2(3, 0));
  EXPECT_NE(pool.GetPooledObject<stVector2>(), vector);

  struct Special : Item {};
  const auto special = std::make_shared<Special>();
  pool.PushNetMsg2Pool(special);
  EXPECT_NE(pool.GetPooledObject<Item>(), pool.GetPooledObject<Item>());
  EXPECT_EQ(pool.GetPooledObject<Special>(), special);

  struct Private : Record<Private>, ICannotPool {};
  pool.PushNetMsg2Pool(std::make_shared<Private>());
  EXPECT_FALSE(pool.GetPooledObject<Private>());
  EXPECT_THAT(Log(), ElementsAre("e Private不可入池", "e Private不可入池"));
}

TEST_F(Records, FlagPositionsOutsideTheSet) {
  BoolFlagUShort small;
  small.setValue(-1, true);
  small.setValue(16, true);
  EXPECT_EQ(small.flag, 0);
  small.setValueAll(true);
  EXPECT_EQ(small.flag, 0xFFFF);
  BoolFlagULong large;
  large.setValueAll(true);
  large.setValue(-1, false);
  BoolFlagUInt middle;
  middle.setValue(-1, true);
  EXPECT_EQ(middle.flag, 0x80000000U);
  EXPECT_TRUE(large.getValue(62) && !large.getValue(63) && !large.getValue(64) && !BoolFlagUInt().getValue(32));
  EXPECT_THAT(Log(),
              ElementsAre("e 16超出ushort可表示的范围", "e 64超出ulong可表示的范围", "e 32超出UInt可表示的范围"));
}

}  // namespace
}  // namespace quar::test
