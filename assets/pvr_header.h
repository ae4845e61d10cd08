#pragma once

#include <cstdint>

#include "core/byte_array.h"
#include "platform/engine/texture.h"

namespace quar {

/// The first 52 bytes of a PVR file of version 3.
struct PVRHeader {
  static constexpr int kSize = 52;

  PVRHeader() = default;
  /// Reads the fields at the buffer's cursor.
  explicit PVRHeader(ByteArray& buffer);

  bool isMipMap() const { return MipMapCount > 1; }
  /// `Alpha8` for any pixel format that the platform does not have.
  TextureFormat textureFormat() const;

  std::uint32_t Version = 0;
  std::uint32_t Flags = 0;
  std::uint64_t PixelFormat = 0;
  std::uint32_t ColourSpace = 0;
  std::uint32_t ChannelType = 0;
  std::uint32_t Height = 0;
  std::uint32_t Width = 0;
  std::uint32_t Depth = 0;
  std::uint32_t NumSurfaces = 0;
  std::uint32_t NumFaces = 0;
  std::uint32_t MipMapCount = 0;
  std::uint32_t MetaDataSize = 0;
};

}  // namespace quar
