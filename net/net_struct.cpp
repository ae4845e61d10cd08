#include "net/net_struct.h"

#include <utility>

#include "net/msg_process.h"
#include "net/wire_form.h"

namespace quar {

thread_local ByteArray NetStruct::sSendByteArray;

namespace {

/// Marks the calling thread as building a frame.
class Building {
 public:
  Building() {
    if (std::exchange(s_building, true)) throw InvalidOperationError("a record's writer built a frame");
  }
  Building(const Building&) = delete;
  Building& operator=(const Building&) = delete;
  ~Building() { s_building = false; }

 private:
  static thread_local bool s_building;
};
thread_local bool Building::s_building = false;

}  // namespace

void NetStruct::ReadFields(ByteView data, int& offset) { WireForm<std::uint16_t>::Read(cmd, data, offset); }

void NetStruct::InitCmd() {
  if (cmd != 0) return;
  const auto declared = DeclaredCmd();
  if (!declared) throw InvalidOperationError(FullTypeName(typeid(*this)) + " cmd is 0");
  cmd = *declared;
}

NetStruct::Frame NetStruct::BuildFrame(bool boRar) {
  InitCmd();
  const Building building;
  sByteArray.SetLength(0);
  GetData();

  Frame frame{};
  frame.payload = sByteArray.Data();
  const bool compressed = boRar && std::ssize(frame.payload) > frame::kLongestPlainBody;
  if (int start = 0, length = 0; compressed) {
    const ByteView deflated = MsgProcess::ByteToRar(frame.payload, 0, sByteArray.length(), start, length);
    frame.payload = Slice(deflated, start, length);
  }
  const auto payloadLength = static_cast<int>(frame.payload.size());
  frame.padding = frame::RoundUp(frame::kHeaderSize + payloadLength) - frame::kHeaderSize - payloadLength;
  StoreLittle(frame.header.data(),
              compressed ? payloadLength - frame::kLengthFieldSize : payloadLength + frame.padding);
  frame.header[frame::kFlagOffset] = compressed ? frame::kCompressedFlag : 0;
  return frame;
}

ByteView NetStruct::GetSendData(bool boRar) {
  const Frame frame = BuildFrame(boRar);
  sSendByteArray.SetLength(0);
  frame.WriteTo([](ByteView piece) { sSendByteArray.WriteBytes(piece); });
  return sSendByteArray.Data();
}

ByteView NetStruct::GetSendData(bool boRar, int& offset, int& length) {
  length = static_cast<int>(GetSendData(boRar).size());
  offset = 0;
  return *sSendByteArray.bytes();
}

}  // namespace quar
