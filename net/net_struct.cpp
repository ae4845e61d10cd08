#include "net/net_struct.h"

#include "net/frame_layout.h"
#include "net/msg_process.h"
#include "net/wire_form.h"

namespace quar {

ByteArray NetStruct::sSendByteArray;

void NetStruct::ReadFields(ByteView data, int& offset) { WireForm<std::uint16_t>::Read(cmd, data, offset); }

void NetStruct::InitCmd() {
  if (cmd != 0) return;
  const auto declared = DeclaredCmd();
  if (!declared) throw InvalidOperationError(FullTypeName(typeid(*this)) + " cmd is 0");
  cmd = *declared;
}

ByteView NetStruct::GetSendData(bool boRar) {
  InitCmd();
  sByteArray.SetLength(0);
  GetData();

  ByteView payload = sByteArray.Data();
  int payloadLength = sByteArray.length();
  const bool compressed = boRar && payloadLength > frame::kLongestPlainBody;
  if (int start = 0; compressed) {
    payload = MsgProcess::ByteToRar(payload, 0, sByteArray.length(), start, payloadLength);
    payload = Slice(payload, start, payloadLength);
  }
  const int paddedLength = frame::RoundUp(frame::kHeaderSize + payloadLength) - frame::kHeaderSize;

  sSendByteArray.SetLength(0);
  sSendByteArray.WriteInt(compressed ? payloadLength - frame::kLengthFieldSize : paddedLength);
  sSendByteArray.WriteByte(0);
  sSendByteArray.WriteByte(compressed ? frame::kCompressedFlag : 0);
  sSendByteArray.WriteBytes(payload, paddedLength);
  return sSendByteArray.Data();
}

ByteView NetStruct::GetSendData(bool boRar, int& offset, int& length) {
  length = static_cast<int>(GetSendData(boRar).size());
  offset = 0;
  return *sSendByteArray.bytes();
}

}  // namespace quar
