#include "example/formats/atlas_writer.h"

#include "assets/pvr.h"

namespace quar::example {

Bytes WriteAtlas(std::uint32_t side, const std::vector<AtlasSprite>& sprites, float tableVersion) {
  Bytes table;
  AppendLittle(table, tableVersion);
  AppendLittle(table, static_cast<std::int32_t>(sprites.size()));
  for (const auto& [name, rect, pivot] : sprites) {
    AppendLittle(table, static_cast<std::int32_t>(name.size()));
    Append(table, AsBytes(name));
    for (const float number : {rect.x, rect.y, rect.width, rect.height}) {
      tableVersion < 2 ? AppendLittle(table, number) : AppendLittle(table, static_cast<std::int16_t>(number));
    }
    AppendLittle(table, pivot.x);
    AppendLittle(table, pivot.y);
  }

  constexpr std::uint32_t kDxt5 = 11;
  const auto tableSize = static_cast<std::uint32_t>(table.size());
  Bytes file;
  for (const std::uint32_t word :
       {PVR::PVRTEX3_IDENT, 0U, kDxt5, 0U, 0U, 0U, side, side, 1U, 1U, 1U, 1U, 12 + tableSize}) {
    AppendLittle(file, word);
  }
  for (const std::uint32_t word : {0U, 0U, tableSize}) AppendLittle(file, word);
  Append(file, table);
  file.resize(file.size() + std::size_t{side} * side, 0x80);
  return file;
}

}  // namespace quar::example
