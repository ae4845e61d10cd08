/*
 * Pins down how ByteArray moves its three numbers, the cursor, the data length and maxSize, over a
 * block of storage it may share. Reads take from the cursor and mostly pad with zeros past the
 * data, while writes grow the storage or, on a fixed buffer, refuse. The string tests compare
 * exact bytes, since each form has its own count and encoding. A randomized run combines wild
 * settings with the operations, and the last tests cover the buffer pool, which is shared by the
 * whole process, and the static helpers.
 */
#include "core/byte_array.h"

#include <random>
#include <sstream>
#include <thread>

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
  // The reads bring the cursor back to 1 + 2 + 4 + 8 + 4 + 8 = 27, and GetAllBytes returns what
  // lies before the cursor.
  EXPECT_EQ(buffer.GetAllBytes(), Hex("01 FEFF 04030201 0500000000000000 0000803F 00000000000000C0"));
}

TEST(ByteArray, ReadsPastTheDataGiveZeros) {
  ByteArray buffer(Hex("02 01 02 03"));
  EXPECT_FALSE(buffer.ReadBool());
  // Three bytes are too few for an int, so the result is 0 and the cursor stays put: the next read
  // still starts at 01. ReadBytes, in contrast, takes what there is and pads. ReadBool above
  // counts only 1 as true, not 2.
  EXPECT_EQ(buffer.ReadInt(), 0);
  EXPECT_EQ(buffer.ReadBytes(5), Hex("01 02 03 00 00"));
  buffer.SetPosition(9);
  EXPECT_THAT(buffer.ReadBytes(0), IsEmpty());
  EXPECT_EQ(buffer.position(), 4);
  EXPECT_THROW(buffer[4], OverflowError);
}

TEST(ByteArray, EachWriterMovesTheLengthByItsOwnRule) {
  const Bytes source = Hex("01 02 03");
  // All cases start with length 10 and cursor 2. WriteByte and the form with offset and count set
  // the length to the new cursor, 2 + 1 = 3 and 2 + 3 = 5. The others add what they write to the
  // old length, even inside the data: 10 + 4 = 14, and 10 + 3 = 13 for one byte padded to three.
  // The FF bytes show what was left untouched.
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
  // A size equal to a step takes the next one: 255 grows by 256, but 256 by 512 and 1024 by 2048.
  // Above the steps, 2049 grows by exactly itself.
  for (const auto& [size, step] : {std::pair(255, 256), {256, 512}, {1023, 1024}, {1024, 2048}, {2049, 2049}}) {
    ByteArray buffer;
    buffer.WriteBytes(Bytes(1024, 9));
    // The source is the buffer's own storage, so its bytes must be copied before the old block is
    // let go.
    buffer.WriteBytes(buffer.Data(), size);
    EXPECT_EQ(buffer.maxSize(), 1024 + step);
    EXPECT_EQ(buffer[1024 + 200], 9);
  }

  ByteArray fixed(Bytes(8));
  fixed.SetPosition(4);
  fixed.WriteInt(1);
  EXPECT_EQ(fixed.length(), 12) << "inside the data, a fixed buffer takes it";
  fixed.SetLength(8);
  fixed.SetPosition(8);
  EXPECT_THAT([&] { fixed.WriteInt(1); },
              testing::ThrowsMessage<InvalidOperationError>("This bytearray is a fixed size obj,cannot expand size"));
  EXPECT_EQ(fixed.length(), 8);
  fixed.SetLength(4);
  fixed.SetPosition(4);
  // The count alone would already be refused here. Byte 4 still holds the 1 from the first
  // WriteInt, where a written count would have left a 2.
  EXPECT_THROW(fixed.WriteString(u"ab"), InvalidOperationError);
  EXPECT_EQ(std::tuple(fixed.length(), fixed[4]), std::tuple(4, 1)) << "a counted string fits whole or not at all";
  fixed.Clear();
  EXPECT_EQ(fixed.ReadInt(), 0);
  EXPECT_THROW(fixed.WriteInt(1), InvalidOperationError);
}

TEST(ByteArray, AStringOfItsOwnBytesIsWrittenWholeAsTheStorageGrows) {
  ByteArray buffer;
  for (int i = 0; i < 512; ++i) buffer.WriteShort(static_cast<std::int16_t>(0x4E00 + i));
  const Bytes before = ToBytes(buffer.Data());
  // The view points into the storage, which the 1024 bytes already fill, so this write has to
  // replace the block it reads from. The count is in bytes: 512 units give 1024.
  buffer.WriteMsgString(std::u16string_view(reinterpret_cast<const char16_t*>(buffer.Data().data()), 512));
  EXPECT_GT(buffer.maxSize(), 1024);
  buffer.SetPosition(1024);
  EXPECT_EQ(buffer.ReadInt(), 1024);
  EXPECT_EQ(buffer.ReadBytes(1024), before);
}

TEST(ByteArray, AStringWriterRefusesAMissingTextAndWritesNothing) {
  const char16_t* const none = nullptr;
  ByteArray buffer;
  EXPECT_THROW(buffer.WriteString(none), MissingArgumentError);
  EXPECT_THROW(buffer.WriteMsgString(none), MissingArgumentError);
  EXPECT_THROW(buffer.WriteUTF8String(none), MissingArgumentError);
  EXPECT_THROW(buffer.WriteString(none, 4), MissingArgumentError);
  EXPECT_THROW(buffer.WriteMsgString(none, 4), MissingArgumentError);
  EXPECT_EQ(buffer.length(), 0);
}

TEST(ByteArray, CountedStringsMakeRoomAsTheirCountAndThenTheirBytesWould) {
  const std::u16string text(254, u'a');
  // Each writer produces 254 bytes after its count, the second from 127 units of two bytes. Hence
  // the same FE count for all, and 1022 + 4 + 254 = 1280 below.
  const std::vector<std::function<void(ByteArray&)>> writers = {
      [&](ByteArray& b) { b.WriteString(text); }, [&](ByteArray& b) { b.WriteMsgString(text.substr(127)); },
      [&](ByteArray& b) { b.WriteUTF8String(text); }};
  for (const auto& write : writers) {
    ByteArray growable;
    growable.WriteBytes(Bytes(1022));
    write(growable);
    EXPECT_EQ(std::tuple(growable.maxSize(), growable.length()), std::tuple(1280, 1280)) << "two steps of 256";
    EXPECT_EQ(ToBytes(Slice(growable.Data(), 1022, 5)), Hex("FE000000 61"));

    // The count lands inside the data and lengthens it, so the bytes then land inside it too.
    const SharedBytes storage = Share(Bytes(258));
    ByteArray fixed(storage);
    fixed.SetLength(256);
    fixed.SetPosition(0);
    write(fixed);
    // The count moves the cursor to 4 and the length to 256 + 4 = 260. The text then ends at 4 +
    // 254 = 258, inside that length, and adds to it again: 260 + 254 = 514.
    EXPECT_EQ(std::tuple(fixed.position(), fixed.length()), std::tuple(258, 514));
    EXPECT_EQ(ToBytes(Slice(*storage, 0, 5)), Hex("FE000000 61"));

    // The count would fit, but the bytes would leave the storage: nothing is written.
    fixed.SetLength(1000);
    fixed.SetPosition(4);
    // The count would end at 8 and the text at 8 + 254 = 262, past the 258 bytes of storage. Both
    // must be checked before the count is written.
    EXPECT_THROW(write(fixed), OutOfRangeError);
    EXPECT_EQ(std::tuple(fixed.position(), fixed.length(), (*storage)[4]), std::tuple(4, 1000, 0x61));
  }
}

TEST(ByteArray, AppendingStaysLinear) {
  ByteArray buffer;
  const auto fill = [&] {
    for (int i = 0; i < 250000; ++i) buffer.WriteInt(i);
  };
  // The data is 1,000,000 bytes. Copying it anew for every 256 bytes would allocate close to 2 GB
  // in about 3900 steps, so the real storage has to grow faster than maxSize does.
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
  // Counts are in encoded bytes, so one character counts as 2 in GB2312 (B0 A1), 2 in UTF-16 and 3
  // in UTF-8. Texts written with a field size have no count and are padded with zeros.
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
  // The count is 0x01400000, exactly 20 MiB, which is still accepted and padded with zeros. The
  // first count in the loop below is one byte more and is refused.
  EXPECT_EQ(ByteArray(Hex("00004001 4100")).ReadMsgString(), u"A" + std::u16string((10 << 20) - 1, 0)) << "20 MiB";
  EXPECT_THROW(ByteArray(Hex("03000000 41")).ReadStringWithXOR(), OutOfRangeError);
  for (const char* count : {"01004001", "FFFFFF7F", "FFFFFFFF"}) {
    const auto refused = [&] {
      EXPECT_THROW(ByteArray(Hex(count)).ReadString(), OverflowError);
      EXPECT_THROW(ByteArray(Hex(count)).ReadMsgString(), OverflowError);
      EXPECT_THROW(ByteArray(Hex(count)).ReadStringWithXOR(), OverflowError);
    };
    // The bound shows that a count is refused before memory is allocated for it.
    EXPECT_LT(AllocationsOf(refused).bytes, 10000U) << count;
  }

  ByteArray utf8(Hex("0A000000 41414141"));
  // Unlike the other forms, this one reports a short text as no value. Only its 4-byte count is
  // consumed.
  EXPECT_EQ(utf8.ReadUTF8String(), std::nullopt);
  EXPECT_EQ(utf8.position(), 4);
  ByteArray written;
  EXPECT_EQ(written.WriteUTF8String(u""), 4);
  EXPECT_EQ(written.GetAllBytes(), Hex("00000000"));
}

TEST(ByteArray, FixedFieldsEndAtTheFirstZeroUnit) {
  struct Case {
    const char* storage;
    int length;
    bool wide;
    int field;
    std::u16string text;
    int position;
  };
  // A zero inside the field ends the text and the cursor skips the whole field. Without one, the
  // result has the full field size. In the fifth case the zero at index 3 sets the size to 3, but
  // C lies past the 2 bytes of data and so comes back as a zero.
  const std::vector<Case> cases = {
      {"00000000", 4, false, 4, u"", 4},
      {"41004243", 4, false, 4, u"A", 4},
      {"41424344", 4, false, 3, u"ABC", 3},
      {"41424344", 2, false, 4, {u"AB\0\0", 4}, 2},  // No zero in the field: the data, then padding.
      {"41424300", 2, false, 4, {u"AB\0", 3}, 4},    // The scan looks past the data; the cursor goes to the end.
      {"41424344", 4, false, 0, u"", 0},
      {"00000000", 4, true, 4, u"", 4},
      {"41000000 4200", 6, true, 6, u"A", 6},
      {"41000042", 4, true, 4, u"A\u4200", 4},  // Zero bytes at an odd offset are no terminator.
  };
  for (const auto& [storage, length, wide, field, text, position] : cases) {
    ByteArray buffer;
    buffer.LoadRawBytes(Share(Hex(storage)), length);
    EXPECT_EQ(wide ? buffer.ReadMsgString(field) : buffer.ReadString(field), text) << storage << " " << field;
    EXPECT_EQ(buffer.position(), position) << storage << " " << field;
  }
  EXPECT_THROW(ByteArray(Hex("41")).ReadString(-1), OverflowError);

  ByteArray written;
  written.WriteString(u"", 4);
  written.WriteMsgString(u"", 4);
  written.WriteString(u"ab", 2);
  written.WriteMsgString(u"a", 2);
  EXPECT_EQ(written.GetAllBytes(), Hex("00000000 00000000 6162 6100"));
  // Two units need 4 bytes, so a field of 3 refuses them whole and the length stays 4 + 4 + 2 + 2
  // = 12.
  EXPECT_THROW(written.WriteMsgString(u"ab", 3), ArgumentError);
  EXPECT_EQ(written.length(), 12);
  written.SetPosition(4);
  EXPECT_EQ(written.GetAllBytes(), Hex("00000000")) << "up to the cursor, not the length";
}

// The address sanitizer is the judge here: the storage has no spare capacity that a stray access could hide in.
TEST(ByteArray, NoSettingReachesOutsideTheStorage) {
  constexpr int kMax = std::numeric_limits<int>::max();
  const std::array wild = {-kMax - 1, -5, -1, 0, 1, 3, 7, 15, 16, 17, 300, kMax - 2, kMax};
  const std::array counts = {-kMax - 1, -1, 0, 2, 12, 13, 300, 21 << 20, kMax};
  std::mt19937 random(1);
  const auto any = [&] { return wild[random() % wild.size()]; };
  // Sizes are capped at 300 so that no round asks for gigabytes; negative ones still get through.
  const auto small = [&] { return std::min(any(), 300); };
  const std::vector<std::function<void(ByteArray&)>> operations = {
      [&](ByteArray& b) { b.WriteByte(1); },
      [&](ByteArray& b) { b.WriteDouble(1); },
      [&](ByteArray& b) { b.ReadInt64(); },
      [&](ByteArray& b) { b.ReadBool(); },
      [&](ByteArray& b) { b.ReadBytes(small()); },
      [&](ByteArray& b) { b.ReadString(small()); },
      [&](ByteArray& b) { b.ReadMsgString(small()); },
      [&](ByteArray& b) { b.ReadString(); },
      [&](ByteArray& b) { b.ReadMsgString(); },
      [&](ByteArray& b) { b.ReadUTF8String(); },
      [&](ByteArray& b) { b.ReadMapResString(); },
      [&](ByteArray& b) { b.ReadStringWithXOR(); },
      [&](ByteArray& b) { b.XOREncrypt(); },
      [&](ByteArray& b) { b.GetAllBytes(); },
      [&](ByteArray& b) { b.Data(); },
      [&](ByteArray& b) { b[any()]; },
      [&](ByteArray& b) { b.Claim(small()); },
      [&](ByteArray& b) { b.ResetSize(small()); },
      [&](ByteArray& b) { b.WriteString(u"abc"); },
      [&](ByteArray& b) { b.WriteString(u"abc", small()); },
      [&](ByteArray& b) { b.WriteMsgString(u"abc", small()); },
      [&](ByteArray& b) { b.WriteUTF8String(u"abc"); },
      [&](ByteArray& b) { b.WriteBytes(Bytes(4), small()); },
      [&](ByteArray& b) { b.WriteBytes(Bytes(4), any(), small()); },
      [&](ByteArray& b) { b.WriteBytes(Bytes(4), any(), any(), small()); }};
  int refused = 0;
  for (int round = 0; round < 20000; ++round) {
    Bytes exact = Hex("00000000 41414141 41414141 41414141");
    StoreLittle(exact.data(), counts[random() % counts.size()]);
    exact.shrink_to_fit();
    const SharedBytes storage = Share(std::move(exact));
    ByteArray buffer(storage);
    buffer.SetLength(any());
    buffer.SetPosition(any());
    buffer.SetMaxSize(any());
    buffer.SetIsFixedSize(random() % 2 == 0);
    try {
      operations[random() % operations.size()](buffer);
    } catch (const Error&) {
      // Only the library's own Error counts as a refusal. Any other exception leaves the loop and
      // fails the test.
      ++refused;
    }
    // A buffer that grows must move to a block of its own, never resize the one that others share.
    ASSERT_EQ(storage->size(), 16U);
  }
  EXPECT_GT(refused, 0);
}

TEST(ByteArray, ThePoolKeepsBuffersBySizeClass) {
  // Sizes go up to the next multiple of 524288 strictly above the request, so 524288 itself gets
  // 1048576 while 524287 gets 524288. In the next line that multiple would be 2^31, more than an
  // int holds.
  EXPECT_EQ(ByteArray::GetPoolBytes(524288)->bytes()->size(), 1048576U);
  EXPECT_THROW(ByteArray::GetPoolBytes(0x80000000 - 524288), OverflowError);

  const auto buffer = ByteArray::GetPoolBytes(524287);
  EXPECT_EQ(buffer->bytes()->size(), 524288U);
  buffer->WriteInt(1);
  ByteArray::PutPoolBytes(buffer);
  EXPECT_EQ(AllocationsOf([] { ByteArray::PutPoolBytes(ByteArray::GetPoolBytes(0)); }).count, 0U);
  EXPECT_EQ(ByteArray::GetPoolBytes(10), buffer);
  // Only maxSize is set for the new user. Length and cursor are still those of the earlier
  // WriteInt, so whoever takes a pooled buffer must not expect it to be empty.
  EXPECT_EQ(std::tuple(buffer->maxSize(), buffer->length(), buffer->position()), std::tuple(10, 4, 4));

  std::vector<std::shared_ptr<ByteArray>> returned(5);
  for (auto& large : returned) large = ByteArray::GetPoolBytes(4194303);
  returned.push_back(std::make_shared<ByteArray>(1000));
  for (std::size_t i = 0; i < returned.size(); ++i) {
    ByteArray::PutPoolBytes(returned[i]);
    // The pool keeps four buffers of this 4 MiB class. The fifth, and the one of 1000 bytes that
    // fits no class, lose their storage instead, which is why returning the latter again throws.
    EXPECT_EQ(returned[i]->bytes() != nullptr, i < 4) << i;
  }
  EXPECT_THROW(ByteArray::PutPoolBytes(returned.back()), MissingArgumentError);
  EXPECT_THROW(ByteArray::PutPoolBytes(nullptr), MissingArgumentError);

  std::vector<std::shared_ptr<ByteArray>> belowLarge(5);
  for (auto& kept : belowLarge) kept = ByteArray::GetPoolBytes(3000000);
  for (const auto& kept : belowLarge) ByteArray::PutPoolBytes(kept);
  // All five are kept, so the limit of four does not apply to this smaller class: 6 x 524288 =
  // 3145728.
  for (const auto& kept : belowLarge) EXPECT_EQ(kept->bytes()->size(), 3145728U);
  EXPECT_EQ(ByteArray::GetPoolBytes(2621440), belowLarge.front()) << "the oldest first";
}

// Atlas readers take buffers on worker threads while the main thread returns them.
TEST(ByteArray, ThePoolHandsEachBufferToOneThreadAtATime) {
  std::vector<std::jthread> threads;
  Collected<const ByteArray*> seen;
  for (std::uint8_t id = 1; id <= 4; ++id) {
    threads.emplace_back([&seen, id] {
      for (int turn = 0; turn < 200; ++turn) {
        const auto buffer = ByteArray::GetPoolBytes(1000);
        const MutableByteView data = Slice(*buffer->bytes(), 0, buffer->maxSize());
        std::ranges::fill(data, id);
        std::this_thread::yield();
        // Another thread holding the same buffer would have written its own id during the yield.
        ASSERT_TRUE(std::ranges::all_of(data, [&](std::uint8_t byte) { return byte == id; }));
        seen.Add(buffer.get());
        ByteArray::PutPoolBytes(buffer);
      }
    });
  }
  // Destroying the jthreads joins them, so seen is complete before it is read.
  threads.clear();
  std::vector<const ByteArray*> buffers = seen.All();
  std::ranges::sort(buffers);
  // At most four buffers are out at a time, so 800 turns need no more than four different ones.
  EXPECT_LE(std::ranges::distance(buffers.begin(), std::ranges::unique(buffers).begin()), 4);
}

TEST(ByteArray, ScratchSpaceStreamsAndMarkers) {
  // Scratch sizes are rounded up to multiples of 256: 1500 to 6 x 256 and 1537 to 7 x 256.
  EXPECT_EQ(ByteArray::GetSharedBytes(1500).size(), 1536U);
  EXPECT_EQ(ByteArray::GetSharedBytes(1537).size(), 1792U);

  std::istringstream input(std::string(2500, 'x'));
  std::ostringstream output;
  ByteArray::CopyStream(input, output);
  EXPECT_EQ(output.str(), input.str());

  EXPECT_TRUE(ByteArray::IsAssetBundleHeader(AsBytes("QUARBDL")) &&
              ByteArray::IsAssetBundleHeader(AsBytes("QSABHDF.")));
  EXPECT_TRUE(ByteArray::IsDataEncrypted(AsBytes("GCODEDATA")) && ByteArray::IsAssetsAlias(AsBytes("GCODENAME+")));
  // Markers cut one byte short are refused, and so is one that merely shares its first letters
  // with the marker asked for.
  EXPECT_FALSE(ByteArray::IsMixAssetBundleHeader(AsBytes("QUARBDL")) || ByteArray::IsPackAssets(AsBytes("GCODEPAC")));
  EXPECT_FALSE(ByteArray::IsAssetBundleHeader(AsBytes("QUARBD")) || ByteArray::IsDataEncrypted(AsBytes("GCODEPACK")));
}

}  // namespace
}  // namespace quar::test
