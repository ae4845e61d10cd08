/*
 * Reads the fixed fields at the head of a PVR file and maps the file's pixel format number to an
 * engine texture format.
 */
#include "assets/pvr_header.h"

namespace quar {

// Members initialise in the order the struct declares them, not the order of this list. Each read
// moves the cursor, so that declaration order must stay the order of the fields in the file.
PVRHeader::PVRHeader(ByteArray& buffer)
    : Version(buffer.ReadUInt()),
      Flags(buffer.ReadUInt()),
      PixelFormat(buffer.ReadUInt64()),
      ColourSpace(buffer.ReadUInt()),
      ChannelType(buffer.ReadUInt()),
      Height(buffer.ReadUInt()),
      Width(buffer.ReadUInt()),
      Depth(buffer.ReadUInt()),
      NumSurfaces(buffer.ReadUInt()),
      NumFaces(buffer.ReadUInt()),
      MipMapCount(buffer.ReadUInt()),
      MetaDataSize(buffer.ReadUInt()) {}

TextureFormat PVRHeader::textureFormat() const {
  using enum TextureFormat;
  // All 64 bits are compared.
  switch (PixelFormat) {
    case 0: return PvrtcRgb2;
    case 1: return PvrtcRgba2;
    case 2: return PvrtcRgb4;
    case 3: return PvrtcRgba4;
    case 6: return EtcRgb4;
    case 7: return Dxt1;
    case 11: return Dxt5;
    case 22: return Etc2Rgb;
    case 23: return Etc2Rgba8;
    case 24: return Etc2Rgba1;
    case 27: return Astc4x4;
    case 31: return Astc6x6;
    case 34: return Astc8x8;
    case 38: return Astc10x10;
    case 40: return Astc12x12;
    default: return Alpha8;
  }
}

}  // namespace quar
