#include "net/lua_net_struct_base.h"

#include "net/frame_layout.h"

namespace quar {

ByteArray LuaNetStructBase::writeStream;
ByteArray LuaNetStructBase::readStream;
ByteArray LuaNetStructBase::sSharedBytes;
LuaNetStructBase::NetMsgSend LuaNetStructBase::sSendDelegate;

LuaNetStructBase::LuaNetStructBase(ByteView msgs) { SetData(msgs); }

void LuaNetStructBase::GetData() {
  CppStruct::GetData();
  sByteArray.WriteBytes(writeStream.Data());
}

void LuaNetStructBase::LoadBytes(Bytes bytes, int offset) {
  readStream.Reset(Share(std::move(bytes)));
  readStream.SetPosition(offset);
}

int LuaNetStructBase::leftSize() { return static_cast<int>(std::int64_t{readStream.length()} - readStream.position()); }

Bytes LuaNetStructBase::ReadBytes(int size) {
  if (size < 0 || size > leftSize()) CheckedLength(size, 1);
  return readStream.ReadBytes(size);
}

std::size_t LuaNetStructBase::CheckedLength(int length, int width) {
  CheckRange(0, std::int64_t{length} * width, frame::kLargest);
  return static_cast<std::size_t>(length);
}

}  // namespace quar
