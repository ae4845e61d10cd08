#pragma once

#include "platform/base/bytes.h"
#include "platform/engine/engine_object.h"
#include "platform/engine/geometry.h"

namespace quar {

enum class TextureFormat {
  Alpha8 = 1,
  Rgba32 = 4,
  Dxt1 = 10,
  Dxt5 = 12,
  PvrtcRgb2 = 30,
  PvrtcRgba2 = 31,
  PvrtcRgb4 = 32,
  PvrtcRgba4 = 33,
  EtcRgb4 = 34,
  Etc2Rgb = 45,
  Etc2Rgba1 = 46,
  Etc2Rgba8 = 47,
  Astc4x4 = 48,
  Astc6x6 = 50,
  Astc8x8 = 51,
  Astc10x10 = 52,
  Astc12x12 = 53,
};

struct TextureLayout {
  int width = 1;   ///< 1 to 16384.
  int height = 1;  ///< 1 to 16384.
  TextureFormat format = TextureFormat::Rgba32;
  bool mipChain = false;  ///< All levels down to 1 x 1.
  bool linear = false;    ///< No colour-space conversion.

  std::size_t DataSize() const;
};

/// Pixels in the form in which a graphics processor would hold them.
class Texture final : public EngineObject {
 public:
  enum class Wrap { Repeat, Clamp };
  enum class Filter { Point, Bilinear };

  /// Uploads `data`. A size outside its limits, or less data than the layout needs, is an `ArgumentError`.
  Texture(const TextureLayout& layout, ByteView data, std::string name = "");

  /// Decodes a PNG or JPEG file. Anything else is a `FormatError`.
  static Handle<Texture> FromPicture(ByteView file, std::string name = "");

  const TextureLayout& Layout() const { return m_layout; }
  ByteView Pixels() const { return m_pixels; }

  Wrap wrap = Wrap::Repeat;
  Filter filter = Filter::Bilinear;

 private:
  TextureLayout m_layout;
  Bytes m_pixels;
};

/// A rectangle of a texture, drawn as one quad.
struct Sprite final : EngineObject {
  /// `relativePivot` runs from (0, 0), the lower left corner of the rectangle, to (1, 1).
  Sprite(Handle<Texture> source, Rect area, Vector2 relativePivot)
      : texture(std::move(source)), rect(area), pivot(relativePivot * Vector2(area.width, area.height)) {}

  const Handle<Texture> texture;
  const Rect rect;      ///< In pixels.
  const Vector2 pivot;  ///< In pixels, from the rectangle's corner.
};

}  // namespace quar
