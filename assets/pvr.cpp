/*
 * Reads a sprite atlas laid out as a header, metadata with a version and sprite table, and then
 * pixels. Loading notes where the pixels lie; the texture is made at once on request, or later by
 * `CreateTexture` from the array kept for it. Sprites are then built by name on first use and
 * cached, which needs the texture to exist.
 */
#include "assets/pvr.h"

#include <cmath>

#include "platform/base/byte_reader.h"
#include "platform/base/errors.h"
#include "platform/text/number_text.h"

namespace quar {

void PVR::LoadFromBytes(std::shared_ptr<ByteArray> byteArray, int dataSize, int position, bool createTex) {
  if (!byteArray || !byteArray->bytes()) throw MissingArgumentError("byteArray");
  // Kept so that `CreateTexture` can still reach the pixels. The overload that takes a view stores
  // no reference to its bytes.
  m_byteArray = std::move(byteArray);
  LoadFromBytes(*m_byteArray->bytes(), dataSize, position, createTex);
}

void PVR::LoadFromBytes(ByteView bytes, int dataSize, int position, bool createTex) {
  // Reset first, so a load that ends early leaves neither old sprites nor a claim to have pixels.
  m_hasPixels = false;
  spriteInfos.clear();

  ByteReader reader(Slice(bytes, position, dataSize));
  ByteArray headerBytes(ToBytes(reader.Take(PVRHeader::kSize)));
  header = PVRHeader(headerBytes);
  if (header.MetaDataSize == 0) return;
  reader.Expect(header.MetaDataSize, 1);

  reader.Take(12);  // The tag, key and size of the metadata entry.
  const auto version = reader.Read<float>();
  // NaN is not less than 1, so it needs its own test.
  if (std::isnan(version) || version < 1) return;
  const auto count = reader.Read<std::int32_t>();

  const std::int64_t pixelsAt = std::int64_t{PVRHeader::kSize} + header.MetaDataSize;
  m_hasPixels = true;
  // Counted from the start of the whole array, not of the slice: with `position` 100 and 48 bytes
  // of metadata, the pixels start at `kSize` + 148.
  m_texOffset = position + pixelsAt;
  m_textureSize = dataSize - pixelsAt;
  // Made before the table is read, because each sprite info copies the texture pointer.
  if (createTex) MakeTexture(bytes, Texture::Filter::Point);
  ReadSpriteTable(reader, count, version < 2);
}

void PVR::ReadSpriteTable(ByteReader& reader, int count, bool floatRectangles) {
  // The smallest entry has no name: 4 bytes of length, 16 for a float rectangle or 8 for a short
  // one, and 8 for the pivot, so 28 or 20. A count too big for the data is caught before the
  // reserve.
  reader.Expect(count, floatRectangles ? 28 : 20);
  spriteInfos.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const auto info = std::make_shared<PVRSpriteInfo>();
    info->name = FromAscii(reader.Take(reader.Read<std::int32_t>()));
    for (std::int16_t* side : {&info->x, &info->y, &info->width, &info->height}) {
      *side = floatRectangles ? static_cast<std::int16_t>(Truncate<int>(reader.Read<float>()))
                              : reader.Read<std::int16_t>();
    }
    info->pivotx = reader.Read<float>();
    info->pivoty = reader.Read<float>();
    info->texture = pvrTexture;

    if (count == 1) spriteInfos.emplace("", info);
    if (!spriteInfos.emplace(info->name, info).second)
      throw ArgumentError("two sprites are named '" + info->name + "'");
  }
}

void PVR::MakeTexture(ByteView bytes, Texture::Filter filter) {
  const TextureLayout layout = {.width = static_cast<int>(header.Width),
                                .height = static_cast<int>(header.Height),
                                .format = header.textureFormat(),
                                .mipChain = header.isMipMap(),
                                .linear = true};
  // The offset fits only the array that was loaded, so `bytes` must be that whole array.
  pvrTexture = std::make_shared<Texture>(layout, Slice(bytes, m_texOffset, m_textureSize));
  pvrTexture->wrap = Texture::Wrap::Clamp;
  pvrTexture->filter = filter;
}

void PVR::CreateTexture() {
  if (m_hasPixels && m_byteArray && m_byteArray->bytes()) MakeTexture(*m_byteArray->bytes(), Texture::Filter::Bilinear);
  // The array is given up even if no texture was made, so calling again cannot make one until
  // another load.
  ByteArray::PutPoolBytes(std::move(m_byteArray));
}

std::shared_ptr<PVR::PVRSpriteInfo> PVR::GetSpriteInfo(const std::string& picName) {
  const auto entry = spriteInfos.find(picName);
  if (entry == spriteInfos.end() || !entry->second) return nullptr;
  // The texture may have been made after the table was read, so the info is brought up to date at
  // each lookup.
  entry->second->texture = pvrTexture;
  return entry->second;
}

Handle<Sprite> PVR::GetSprite(const std::string& picName) {
  if (const auto cached = Cache().find(picName); cached != Cache().end()) return cached->second;
  const auto info = GetSpriteInfo(picName);
  if (!info) return nullptr;
  // Unknown names have already returned null, so this error means a known sprite was asked for too
  // early.
  if (!pvrTexture) throw InvalidOperationError("the atlas has no texture yet");

  auto sprite = std::make_shared<Sprite>(pvrTexture, info->Area(), Vector2(info->pivotx, info->pivoty));
  if (spriteInfos.size() == 1) AddSprite("", sprite);
  AddSprite(picName, sprite);
  return sprite;
}

PVR::SpriteCache& PVR::Cache() {
  // Throws after disposal instead of following a null pointer.
  if (!singleSprites) throw InvalidOperationError("the atlas has been disposed of");
  return *singleSprites;
}

}  // namespace quar
