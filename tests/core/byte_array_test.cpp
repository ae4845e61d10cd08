#include "core/byte_array.h"

#include <random>
#include <sstream>

#include "tests/support/support.h"

namespace quar::test {
namespace {

TEST(ByteArray, NumbersAreLittleEndianAndAllocateNothing) {
  ByteArray buffer;
  const auto write = [&] {
    buffer.WriteBool(true);
    buffer.WriteShort(-2);
    buffer.WriteUInt(0x01020304);
    buffer.WriteInt64(5);
    buffer.WriteFloat(1);
    buffer.WriteDouble(-2);
    buffer.SetPosition(0);
    EXPECT_TRUE(buffer.ReadBool() && buffer.ReadShort() == -2 && buffer.ReadUInt() == 0x01020304);
    EXPECT_TRUE(buffer.ReadInt64() == 5 && buffer.ReadFloat() == 1 && buffer.ReadDouble() == -2);
  };
  EXPECT_EQ(AllocationsOf(write).count, 0U);
  EXPECT_EQ(buffer.GetAllBytes(), Hex("01 FEFF 04030201 0500000000000000 0000803F 00000000000000C0"));
}

TEST(ByteArray, ReadsPastTheDataGiveZeros) {
  ByteArray buffer(Hex("02 01 02 03"));
  EXPECT_FALSE(buffer.ReadBool());
  EXPECT_EQ(buffer.ReadInt(), 0);
  EXPECT_EQ(buffer.ReadBytes(5), Hex("01 02 03 00 00"));
  buffer.SetPosition(9);
  EXPECT_THAT(buffer.ReadBytes(0), IsEmpty());
  EXPECT_EQ(buffer.position(), 4);
  EXPECT_THROW(buffer[4], OverflowError);
}

TEST(ByteArray, EachWriterMovesTheLengthByItsOwnRule) {
  const Bytes source = Hex("01 02 03");
  const std::vector<std::tuple<std::function<void(ByteArray&)>, int, const char*>> cases = {
      {[](ByteArray& b) { b.WriteByte(7); }, 3, "07 FF FF FF"},
      {[](ByteArray& b) { b.WriteInt(7); }, 14, "07 00 00 00"},
      {[&](ByteArray& b) { b.WriteBytes(source, 4); }, 14, "01 02 03 00"},
      {[&](ByteArray& b) { b.WriteBytes(source, 1, 1, 3); }, 13, "02 00 00 FF"},
      {[&](ByteArray& b) { b.WriteBytes(source, 1, 3); }, 5, "02 03 00 FF"}};
  for (const auto& [write, length, written] : cases) {
    const SharedBytes storage = Share(Bytes(10, 0xFF));
    ByteArray buffer(storage);
    buffer.SetPosition(2);
    write(buffer);
    EXPECT_EQ(buffer.length(), length);
    EXPECT_EQ(ToBytes(Slice(*storage, 2, 4)), Hex(written));
  }
}

TEST(ByteArray, GrowsInStepsUnlessFixedOrCleared) {
  for (const auto& [size, step] : {std::pair(255, 256), {256, 512}, {1023, 1024}, {1024, 2048}, {2049, 2049}}) {
    ByteArray buffer;
    buffer.WriteBytes(Bytes(1024, 9));
    buffer.WriteBytes(buffer.Data(), size);
    EXPECT_EQ(buffer.maxSize(), 1024 + step);
    EXPECT_EQ(buffer[1024 + 200], 9);
  }

  ByteArray fixed(Bytes(8));
  fixed.SetPosition(8);
  EXPECT_THAT([&] { fixed.WriteInt(1); },
              testing::ThrowsMessage<InvalidOperationError>("This bytearray is a fixed size obj,cannot expand size"));
  EXPECT_EQ(fixed.length(), 8);
  fixed.Clear();
  EXPECT_EQ(fixed.ReadInt(), 0);
  EXPECT_THROW(fixed.WriteInt(1), InvalidOperationError);
}

TEST(ByteArray, AppendingStaysLinear) {
  ByteArray buffer;
  const auto fill = [&] {
    for (int i = 0; i < 250000; ++i) buffer.WriteInt(i);
  };
  EXPECT_LT(AllocationsOf(fill).bytes, 5000000U);
}

TEST(ByteArray, StringForms) {
  ByteArray buffer;
  buffer.WriteString(u"A啊");
  buffer.WriteString(u"啊", 4);
  buffer.WriteMsgString(u"啊");
  buffer.WriteMsgString(u"\u0100A", 4);
  EXPECT_EQ(buffer.WriteUTF8String(u"啊"), 7);
  EXPECT_THROW(buffer.WriteString(u"啊", 1), ArgumentError);
  buffer.WriteBytes(Hex("02 41 80  02000000 EA FB"));
  EXPECT_EQ(buffer.GetAllBytes(),
            Hex("03000000 41B0A1  B0A10000  02000000 4A55  00014100  03000000 E5958A  024180  02000000 EAFB"));

  buffer.SetPosition(0);
  EXPECT_EQ(buffer.ReadString(), u"A啊");
  EXPECT_EQ(buffer.ReadString(4), u"啊");
  EXPECT_EQ(buffer.ReadMsgString(), u"啊");
  EXPECT_EQ(buffer.ReadMsgString(4), u"\u0100A");
  EXPECT_EQ(buffer.ReadUTF8String(), u"啊");
  EXPECT_EQ(buffer.ReadMapResString(), u"A?");
  EXPECT_EQ(buffer.ReadStringWithXOR(), u"啊");
  EXPECT_EQ(buffer[buffer.length() - 1], 0xA1) << "it is unscrambled in place";
}

TEST(ByteArray, StringCountsBeyondTheData) {
  EXPECT_EQ(ByteArray(Hex("03000000 41")).ReadString(), std::u16string(u"A\0\0", 3));
  EXPECT_EQ(ByteArray(Hex("0A000000 41414141")).ReadUTF8String(), std::nullopt);
  EXPECT_THROW(ByteArray(Hex("03000000 41")).ReadStringWithXOR(), OutOfRangeError);
  for (const char* count : {"01004001", "FFFFFF7F", "FFFFFFFF"}) {
    EXPECT_THROW(ByteArray(Hex(count)).ReadString(), OverflowError);
    EXPECT_THROW(ByteArray(Hex(count)).ReadMsgString(), OverflowError);
    EXPECT_THROW(ByteArray(Hex(count)).ReadStringWithXOR(), OverflowError);
  }
}

// The address sanitizer is the judge here.
TEST(ByteArray, NoSettingReachesOutsideTheStorage) {
  constexpr int kMax = std::numeric_limits<int>::max();
  const std::array wild = {-kMax - 1, -5, -1, 0, 1, 7, 15, 16, 17, 300, kMax - 2, kMax};
  std::mt19937 random(1);
  const auto any = [&] { return wild[random() % wild.size()]; };
  const auto small = [&] { return std::min(any(), 300); };
  const std::vector<std::function<void(ByteArray&)>> operations = {
      [&](ByteArray& b) { b.WriteByte(1); },
      [&](ByteArray& b) { b.WriteDouble(1); },
      [&](ByteArray& b) { b.ReadInt64(); },
      [&](ByteArray& b) { b.ReadBytes(small()); },
      [&](ByteArray& b) { b.ReadString(small()); },
      [&](ByteArray& b) { b.ReadMsgString(small()); },
      [&](ByteArray& b) { b.ReadStringWithXOR(); },
      [&](ByteArray& b) { b.XOREncrypt(); },
      [&](ByteArray& b) { b.GetAllBytes(); },
      [&](ByteArray& b) { b[any()]; },
      [&](ByteArray& b) { b.WriteString(u"abc"); },
      [&](ByteArray& b) { b.WriteBytes(Bytes(4), any(), small()); },
      [&](ByteArray& b) { b.WriteBytes(Bytes(4), any(), any(), small()); }};
  int refused = 0;
  for (int round = 0; round < 20000; ++round) {
    const SharedBytes storage = Share(Hex("02000000 41414141 41414141 41414141"));
    ByteArray buffer(storage);
    buffer.SetLength(any());
    buffer.SetPosition(any());
    buffer.SetMaxSize(any());
    buffer.SetIsFixedSize(random() % 2 == 0);
    try {
      operations[random() % operations.size()](buffer);
    } catch (const Error&) {
      ++refused;
    }
    ASSERT_EQ(storage->size(), 16U);
  }
  EXPECT_GT(refused, 0);
}

TEST(ByteArray, ThePoolKeepsBuffersBySizeClass) {
  EXPECT_EQ(ByteArray::GetPoolBytes(524288)->bytes()->size(), 1048576U);
  EXPECT_THROW(ByteArray::GetPoolBytes(0x80000000 - 524288), OverflowError);

  const auto buffer = ByteArray::GetPoolBytes(524287);
  EXPECT_EQ(buffer->bytes()->size(), 524288U);
  buffer->WriteInt(1);
  ByteArray::PutPoolBytes(buffer);
  EXPECT_EQ(AllocationsOf([] { ByteArray::PutPoolBytes(ByteArray::GetPoolBytes(0)); }).count, 0U);
  EXPECT_EQ(ByteArray::GetPoolBytes(10), buffer);
  EXPECT_EQ(std::tuple(buffer->maxSize(), buffer->length(), buffer->position()), std::tuple(10, 4, 4));

  std::vector<std::shared_ptr<ByteArray>> returned(5);
  for (auto& large : returned) large = ByteArray::GetPoolBytes(4194303);
  returned.push_back(std::make_shared<ByteArray>(1000));
  for (std::size_t i = 0; i < returned.size(); ++i) {
    ByteArray::PutPoolBytes(returned[i]);
    EXPECT_EQ(returned[i]->bytes() != nullptr, i < 4) << i;
  }
  EXPECT_THROW(ByteArray::PutPoolBytes(returned.back()), MissingArgumentError);
}

TEST(ByteArray, ScratchSpaceStreamsAndMarkers) {
  EXPECT_EQ(ByteArray::GetSharedBytes(1500).size(), 1536U);
  EXPECT_EQ(ByteArray::GetSharedBytes(1537).size(), 1792U);

  std::istringstream input(std::string(2500, 'x'));
  std::ostringstream output;
  ByteArray::CopyStream(input, output);
  EXPECT_EQ(output.str(), input.str());

  EXPECT_TRUE(ByteArray::IsAssetBundleHeader(AsBytes("QUARBDL")) &&
              ByteArray::IsAssetBundleHeader(AsBytes("QSABHDF.")));
  EXPECT_FALSE(ByteArray::IsMixAssetBundleHeader(AsBytes("QUARBDL")) || ByteArray::IsPackAssets(AsBytes("GCODEPAC")));
}

}  // namespace
}  // namespace quar::test
