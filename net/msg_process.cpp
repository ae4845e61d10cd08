/*
 * Packs and unpacks the bodies of compressed frames, and converts text and integers for the wire.
 * `ByteToRar` writes a length and then the deflated stream; `RarToByte` reads the same layout from
 * behind the frame header. The text calls share the encoding of `enc` unless the caller passes
 * another.
 */
#include "net/msg_process.h"

#include "core/frame_timer.h"
#include "net/frame_layout.h"
#include "net/zlip_tool.h"
#include "platform/base/byte_reader.h"
#include "platform/base/process_wide.h"

namespace quar {

int MsgProcess::nMaxBuffSize = 65536;

QuarUnicodeEncoding& MsgProcess::enc() { return ProcessWide<QuarUnicodeEncoding, MsgProcess>(); }

ByteView MsgProcess::ByteToRar(ByteView bytes, int offset, int length, int& rarOffset, int& rarLength) {
  thread_local Bytes payload;
  const ByteView body = Slice(bytes, offset, length);
  payload.clear();
  // The length before compression goes first, because `RarToByte` needs it to inflate: 300 becomes
  // 2C 01 00 00.
  AppendLittle(payload, length);
  ZlipTool::AppendDeflated(payload, body);
  rarOffset = 0;
  rarLength = static_cast<int>(payload.size());
  return payload;
}

Bytes MsgProcess::RarToByte(ByteView bytes, int dataLen) {
  try {
    ByteReader reader(bytes, frame::kHeaderSize);
    auto originLen = reader.Read<std::uint32_t>();
    // The length comes from the frame itself, so it is checked before inflating; a larger one
    // falls through to the two zero bytes.
    if (originLen <= ZlipTool::kMaxInflatedSize) return ZlipTool::ZipToByte(reader.Take(dataLen), originLen);
  } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): the receiver gets the failure as a body.
  }
  return Bytes(2);
}

std::u16string MsgProcess::BytesToString(ByteView bytes, int index, int count, const Encoding* encode) {
  return (encode ? *encode : enc()).GetString(FieldText(bytes, index, count));
}

std::u16string MsgProcess::BytesToString(ByteView bytes, const Encoding* encode) {
  return BytesToString(bytes, 0, static_cast<int>(bytes.size()), encode);
}

Bytes MsgProcess::StringToBytes(std::u16string_view str, const Encoding* encode) {
  return (encode ? *encode : enc()).GetBytes(str);
}

std::uint32_t MsgProcess::getTimeSecs() { return LowUint(FrameTimer::GetTimeStamp()); }

std::uint32_t MsgProcess::HiUint(std::int64_t i) {
  if (i < 0) throw OverflowError("a negative number has no unsigned upper half");
  // 4294967303, which is 2^32 + 7, gives 1.
  return LowUint(i >> 32);
}

}  // namespace quar
