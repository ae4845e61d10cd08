#include "net/lua_msg_pack.h"

#include "platform/base/byte_reader.h"

namespace quar {
namespace {

std::uint8_t KeyOf(std::int64_t start, std::int64_t end) {
  return static_cast<std::uint8_t>((start + end) % format_keys::kLuaPackModulus);
}

}  // namespace

int stLuaMsgPack::encStart = 0;
int stLuaMsgPack::encEnd = 0;
std::uint8_t stLuaMsgPack::encKey = 0;
Bytes stLuaMsgPack::sMsgBytes(1024);
int stLuaMsgPack::sMsgLength = 0;
stLuaMsgPack stLuaMsgPack::sMsgPackParser;

void stLuaMsgPack::ParseMsg(ByteView bytes) {
  ByteReader reader(bytes, sizeof cmd);
  const auto newFlag = reader.Read<std::uint8_t>();
  const auto start = reader.Read<std::int16_t>();
  const auto end = reader.Read<std::int16_t>();
  const ByteView payload = reader.Take(reader.Read<std::int32_t>());

  flag = newFlag;
  encStart = start;
  encEnd = end;
  encKey = KeyOf(start, end);
  sMsgLength = data.count = static_cast<int>(payload.size());
  if (sMsgBytes.size() < payload.size()) sMsgBytes = Bytes(WorkBufferSize(payload.size()));
  std::ranges::copy(payload, sMsgBytes.begin());
}

void stLuaMsgPack::GetData() {
  cmd = __value;
  sByteArray.WriteUShort(cmd);
  sByteArray.WriteByte(flag);
  sByteArray.WriteShort(static_cast<std::int16_t>(encStart));
  sByteArray.WriteShort(static_cast<std::int16_t>(encEnd));
  sByteArray.WriteInt(data.count);
  sByteArray.WriteBytes(data.items, data.count);

  encKey = encStart == 0 && encEnd == 0 ? format_keys::kLuaPackDefault : KeyOf(encStart, encEnd);
  const std::int64_t first = std::max(encStart, 0);
  const auto last = std::min<std::int64_t>({encEnd, data.count, std::ssize(data.items)});
  if (first < last) XorBytes(Slice(data.items, first, last - first), encKey);
}

}  // namespace quar
