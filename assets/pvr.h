#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "assets/pvr_header.h"

namespace quar {

class ByteReader;

/// A texture atlas: a PVR file whose metadata holds a table of named sprites. One thread at a time may use it, and
/// whatever makes a texture or a sprite belongs to the main thread.
///
/// Data that ends too early is an `OutOfRangeError` and a name that occurs twice an `ArgumentError`; either leaves the
/// atlas partly filled. A file without a sprite table gives neither sprites nor a texture.
class PVR {
 public:
  static constexpr std::uint32_t PVRTEX3_IDENT = 0x03525650;

  struct PVRSpriteInfo {
    std::int16_t x = 0, y = 0, width = 0, height = 0;  ///< In pixels, from the texture's lower left corner.
    float pivotx = 0, pivoty = 0;                      ///< From 0 to 1 across the rectangle.
    std::string name;
    Handle<Texture> texture;

    // Not in the file: the game may set them for `QuarVertexHelper`.
    float offsetx = 0, offsety = 0;
    float scalex = 1, scaley = 1;

    Rect Area() const {
      return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)};
    }
  };

  PVR() = default;
  PVR(ByteView bytes, int dataSize) { LoadFromBytes(bytes, dataSize, 0); }

  /// Parses the `dataSize` bytes at `position` and makes the texture, with point filtering.
  void LoadFromBytes(ByteView bytes, int dataSize, int position) { LoadFromBytes(bytes, dataSize, position, true); }
  /// The same on a buffer from the byte pool, which the atlas keeps for `CreateTexture`.
  void LoadFromBytes(std::shared_ptr<ByteArray> byteArray, int dataSize, int position, bool createTex);

  /// Makes the texture, with bilinear filtering, straight from the kept buffer and gives that back to the pool.
  /// Without such a buffer it is a `MissingArgumentError`.
  void CreateTexture();

  /// With the atlas's current texture; empty for an unknown name. The only sprite of an atlas also answers to "".
  std::shared_ptr<PVRSpriteInfo> GetSpriteInfo(const std::string& picName);
  /// One sprite per name, made when first asked for, which needs the texture; empty for an unknown name.
  Handle<Sprite> GetSprite(const std::string& picName);
  /// A name that is cached already keeps its sprite.
  void AddSprite(const std::string& name, const Handle<Sprite>& spr) { Cache().try_emplace(name, spr); }

  /// Drops the sprite cache, after which using it is an `InvalidOperationError`. Texture and sprites stay alive.
  void Dispose() { singleSprites.reset(); }

  using SpriteCache = std::unordered_map<std::string, Handle<Sprite>>;

  PVRHeader header;
  std::optional<SpriteCache> singleSprites{std::in_place};
  Handle<Texture> pvrTexture;
  std::unordered_map<std::string, std::shared_ptr<PVRSpriteInfo>> spriteInfos;

 protected:
  void LoadFromBytes(ByteView bytes, int dataSize, int position, bool createTex);

 private:
  void ReadSpriteTable(ByteReader& reader, int count, bool floatRectangles);
  void MakeTexture(ByteView bytes, Texture::Filter filter);
  SpriteCache& Cache();

  std::shared_ptr<ByteArray> m_byteArray;
  bool m_hasPixels = false;
  std::int64_t m_texOffset = 0;
  std::int64_t m_textureSize = 0;
};

}  // namespace quar
