#include <numeric>
#include <thread>

#include "net/loop_buff.h"
#include "net/md5_pwd.h"
#include "net/msg_process.h"
#include "net/zlip_tool.h"
#include "tests/net/blob_message.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

// 25 bytes of "a".
const std::string kDeflated = "789C4B4CC401007B3E097A";
const Bytes kCompressedFrame = Hex("0B000000 00 80 19000000" + kDeflated + "000000");

struct Frames : EngineTest {
  std::optional<std::deque<Bytes>> Cut(const Bytes& stream) {
    LoopBuff buffer(16);
    buffer.Put(stream);
    std::deque<Bytes> bodies;
    if (buffer.GetProcPacket(bodies)) return bodies;
    EXPECT_THAT(bodies, IsEmpty());
    EXPECT_EQ(buffer.GetBuf(), stream);
    return std::nullopt;
  }

  static void FillZlibSlots() {
    const auto adapt = [](auto function) {
      return [function](MutableByteView dest, std::uint32_t& destLen, ByteView source, std::uint32_t sourceLen) {
        uLongf length = destLen;
        const int result = function(dest.data(), &length, source.data(), sourceLen);
        destLen = static_cast<std::uint32_t>(length);
        return result;
      };
    };
    ZlipTool::Compress = adapt(compress);
    ZlipTool::Uncompress = adapt(uncompress);
    ZlipTool::CompressBound = [](std::uint32_t size) { return static_cast<std::uint32_t>(compressBound(size)); };
  }
};

TEST_F(Frames, AreWrittenToTheByte) {
  EXPECT_EQ(BlobMessage(Hex("3412")).Frame(false), Hex("02000000 00 00 3412"));
  EXPECT_EQ(BlobMessage(Hex("341256")).Frame(true), Hex("0A000000 00 00 341256 00000000000000"));
  EXPECT_EQ(BlobMessage(Bytes(24, 'a')).Frame(true)[5], 0);
  EXPECT_EQ(BlobMessage(Bytes(25, 'a')).Frame(true), kCompressedFrame);

  BlobMessage large(Bytes(5000));
  large.GetSendData(false);
  EXPECT_EQ(AllocationsOf([&] { large.GetSendData(false); }).count, 0U);
}

TEST_F(Frames, AreBuiltInBuffersOfTheirThreadAndNeverInsideAnother) {
  BlobMessage mine(Hex("3412"));
  const ByteView built = mine.GetSendData(false);
  std::thread([] { BlobMessage(Bytes(64, 'z')).GetSendData(true); }).join();
  EXPECT_EQ(ToBytes(built), Hex("02000000 00 00 3412"));

  struct Nested : BlobMessage {
    Nested() : BlobMessage(Hex("3412")) {}
    void GetData() override {
      BlobMessage(Hex("01")).GetSendData(false);
      BlobMessage::GetData();
    }
  };
  EXPECT_THROW(Nested().GetSendData(false), InvalidOperationError);
  EXPECT_EQ(mine.Frame(false), Hex("02000000 00 00 3412"));
}

TEST_F(Frames, AreCutWhereverTheStreamIsSplit) {
  Bytes stream = Hex("0A000000 EE 00 341256 00000000000000");
  Append(stream, kCompressedFrame);
  Append(stream, Hex("FBFFFFFF 00 00 0102"));
  for (std::size_t split = 0; split <= stream.size(); ++split) {
    LoopBuff buffer(4);
    std::deque<Bytes> bodies;
    for (const ByteView piece : {ByteView(stream).first(split), ByteView(stream).subspan(split)}) {
      buffer.Put(piece);
      ASSERT_TRUE(buffer.GetProcPacket(bodies));
    }
    ASSERT_THAT(bodies, ElementsAre(Hex("341256 00000000000000"), Bytes(25, 'a'), Hex("0102"))) << split;
  }
}

TEST_F(Frames, ASizeOutOfRangeFailsTheWholeCut) {
  EXPECT_THAT(Cut(Hex("FAFF3F01 0000")), testing::Optional(IsEmpty()));
  for (const std::string size : {"FBFF3F01", "FFFFFF7F", "FAFFFFFF"})
    EXPECT_FALSE(Cut(Hex("02000000 0000 3412" + size + "0000")));
  EXPECT_EQ(Log().back(), "e [MyTcpClient]GetPackets error,packsze= 0,bufferLenth=16,offset=8,count=6");
}

TEST_F(Frames, AFrameThatDoesNotInflateGivesAFailureBody) {
  const auto bodyWith = [&](std::size_t at, std::uint32_t value) {
    Bytes frame = kCompressedFrame;
    StoreLittle(&frame[at], value);
    return Cut(frame).value().at(0);
  };
  for (const bool throughSlots : {false, true}) {
    if (throughSlots) FillZlibSlots();
    EXPECT_EQ(bodyWith(6, 0xFFFFFFFF), Bytes(2));
    EXPECT_EQ(bodyWith(6, 0x10000001), Bytes(2));
    EXPECT_EQ(bodyWith(10, 0), throughSlots ? Hex("FD") : Bytes(2));
    EXPECT_EQ(bodyWith(6, 24), throughSlots ? Hex("FB") : Bytes(25, 'a'));
    EXPECT_THAT(Cut(Hex("FBFFFFFF 00 80 0000")), testing::Optional(ElementsAre(Bytes(2))));
    // A size of -1 leaves room for the length but gives the stream a negative length.
    EXPECT_THAT(Cut(Hex("FFFFFFFF 00 80 19000000 000000000000")), testing::Optional(ElementsAre(Bytes(2))));
  }
}

TEST_F(Frames, InflatingStopsAt256MiB) {
  // Full flushes make the blocks independent, so one mebibyte of zeros can simply be repeated.
  Bytes zeros(1 << 20);
  Bytes block(4096);
  z_stream stream{};
  deflateInit(&stream, Z_DEFAULT_COMPRESSION);
  stream.next_in = zeros.data();
  stream.avail_in = 1 << 20;
  stream.next_out = block.data();
  stream.avail_out = 4096;
  deflate(&stream, Z_FULL_FLUSH);
  block.resize(stream.total_out);
  deflateEnd(&stream);
  Bytes bomb = block;
  for (int i = 0; i < 2000; ++i) Append(bomb, ByteView(block).subspan(2));

  std::uint32_t length = 0;
  EXPECT_LT(AllocationsOf([&] { EXPECT_THROW(ZlipTool::ZipToByte(bomb, length), FormatError); }).bytes, 800U << 20);
  FillZlibSlots();
  length = 200 << 20;
  EXPECT_EQ(ZlipTool::ZipToByte(bomb, length), Hex("FB"));
}

TEST_F(Frames, WithoutALengthTheSlotsTryLargerAndLargerArrays) {
  const Bytes data(3000, 'x');
  const Bytes stream = ZlipTool::ByteToZip(data);
  std::uint32_t length = 0;
  EXPECT_EQ(ZlipTool::ZipToByte(stream, length), data);
  EXPECT_THROW(ZlipTool::ZipToByte(ByteView(stream).first(stream.size() - 1), length), FormatError);

  FillZlibSlots();
  EXPECT_EQ(ZlipTool::ByteToZip(data), stream);
  length = 0;
  EXPECT_THAT(ZlipTool::ZipToByte(stream, length), SizeIs(stream.size() * 20 * 8));
  EXPECT_EQ(length, 3000U);

  ZlipTool::Uncompress = [](auto&&...) { return Z_BUF_ERROR; };
  length = 0;
  EXPECT_EQ(ZlipTool::ZipToByte(Bytes(40 << 20), length), Hex("FB"));
}

TEST_F(Frames, AGivenLengthSizesOnlyTheArrayOfTheSlots) {
  const Bytes data(3000, 'x');
  const Bytes stream = ZlipTool::ByteToZip(data);
  for (const std::uint32_t given : {10U, 5000U}) {
    std::uint32_t length = given;
    EXPECT_EQ(ZlipTool::ZipToByte(stream, length), data);
    EXPECT_EQ(length, 3000U);
  }

  FillZlibSlots();
  std::uint32_t length = 5000;
  Bytes inflated = ZlipTool::ZipToByte(stream, length);
  EXPECT_EQ(std::pair(inflated.size(), length), std::pair(std::size_t{5000}, 3000U));
  inflated.resize(length);
  EXPECT_EQ(inflated, data);

  ZlipTool::Compress = [](auto&&...) { return Z_BUF_ERROR; };
  EXPECT_THROW(ZlipTool::ByteToZip(data), IoError);
}

TEST_F(Frames, TheLargestFrameIsInMemoryOnlyOnce) {
  Bytes body((20 << 20) - 6);
  std::iota(body.begin(), body.end(), 0);
  Bytes stream = BlobMessage(body).Frame(false);
  Append(stream, Hex("02000000 0000 3412  0200"));

  LoopBuff buffer(8192);
  std::deque<Bytes> bodies;
  const auto receive = [&] {
    for (std::size_t at = 0; at < stream.size(); at += 8000) {
      buffer.Put(ByteView(stream).subspan(at, std::min<std::size_t>(8000, stream.size() - at)));
      buffer.GetProcPacket(bodies);
    }
  };
  EXPECT_LT(AllocationsOf(receive).bytes, 21U << 20);
  EXPECT_TRUE(bodies == (std::deque{body, Hex("3412")}));
  EXPECT_EQ(buffer.GetBuf(), Hex("0200"));
}

TEST_F(Frames, WhatIsLeftMovesToTheFrontOfTheSameStorage) {
  LoopBuff buffer(16);
  buffer.Put(Hex("02000000 0000 3412  0A0B0C0D"));
  std::deque<Bytes> bodies;
  ASSERT_TRUE(buffer.GetProcPacket(bodies));
  const Bytes more(10, 0xEE);
  EXPECT_EQ(AllocationsOf([&] { buffer.Put(more); }).count, 0U);
  EXPECT_EQ(buffer.GetBuf(), Hex("0A0B0C0D EEEEEEEEEEEEEEEEEEEE"));

  // The send side takes turns with an array, and once both have grown neither allocates.
  Bytes taken(2, 0xFF);
  const Bytes marks = Hex("00 01 02");
  const auto takeTurns = [&] {
    for (std::size_t turn = 0; turn < marks.size(); ++turn) {
      buffer.Put(more);
      buffer.Put(ByteView(marks).subspan(turn, 1));
      buffer.TakeAll(taken);
    }
  };
  takeTurns();
  EXPECT_EQ(AllocationsOf(takeTurns).count, 0U);
  EXPECT_EQ(taken, Hex("EEEEEEEEEEEEEEEEEEEE 02"));
  EXPECT_THAT(buffer.GetBuf(), IsEmpty());
}

TEST_F(Frames, TextsAndSmallConversions) {
  EXPECT_EQ(MsgProcess::BytesToString(Hex("EE 4100 0042 0000 4300"), 1, 48), u"A\u4200");
  EXPECT_THROW(MsgProcess::BytesToString(Hex("4100 4200"), 0, 48), OutOfRangeError);
  // The last unit of an odd field is looked at whole.
  EXPECT_EQ(MsgProcess::BytesToString(Hex("4100 4200 0000"), 0, 5), u"AB");
  EXPECT_EQ(MsgProcess::BytesToString(Hex("4100 4200 00"), 0, 5), u"AB\uFFFD");
  EXPECT_EQ(MsgProcess::Merge(0x12, 0x34), 0x1234);
  EXPECT_EQ(MsgProcess::LowUint(-1), 4294967295U);
  EXPECT_EQ(MsgProcess::HiUint(0x100000002), 1U);
  EXPECT_THROW(MsgProcess::HiUint(-1), OverflowError);
  EXPECT_EQ(MD5PWD::getMd5Hash(u"a"), u"4144e195f46de78a3623da7364d04f11");
  EXPECT_EQ(MD5PWD::ConvertHexToBytes(u"0aFF1"), Hex("0AFF"));
  for (const char16_t* text : {u" 1", u"+1", u"0x"}) EXPECT_THROW(MD5PWD::ConvertHexToBytes(text), FormatError);

  LoopBuff buffer(0);
  buffer.Put(Hex("EE 4100"), 1, 2);
  EXPECT_EQ(buffer.GetString(), u"A");
  buffer.Dispose();
  buffer.Put(Hex("4100"));
  EXPECT_THAT(buffer.GetBuf(), IsEmpty());
}

}  // namespace
}  // namespace quar::test
