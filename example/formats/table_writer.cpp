#include "example/formats/table_writer.h"

#include "core/byte_array.h"
#include "core/gb2312.h"

namespace quar::example {
namespace {

void AppendValue(Bytes& to, Number auto value) { AppendLittle(to, value); }

void AppendValue(Bytes& to, const std::u16string& text) {
  Bytes encoded = GB2312().GetBytes(text);
  XorBytes(encoded, ByteArray::XORKey);
  AppendLittle(to, static_cast<std::uint32_t>(encoded.size()));
  Append(to, encoded);
}

}  // namespace

Bytes WriteConfigTable(const std::vector<TableRecord>& records) {
  Bytes file = ToBytes(AsBytes(ByteArray::sDataHeaders));
  AppendLittle(file, static_cast<std::int32_t>(4 + 10 * records.size()));
  AppendLittle(file, static_cast<std::uint32_t>(records.size()));

  Bytes area;
  for (const auto& [id, values] : records) {
    const std::size_t start = area.size();
    for (std::uint8_t number = 0; const TableValue& value : values) {
      area.push_back(number++);
      std::visit([&](const auto& typed) { AppendValue(area, typed); }, value);
    }
    AppendLittle(file, id);
    AppendLittle(file, static_cast<std::uint32_t>(start));
    AppendLittle(file, static_cast<std::uint16_t>(area.size() - start));
  }
  Append(file, area);
  return file;
}

}  // namespace quar::example
