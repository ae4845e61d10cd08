/*
 * Works out how many bytes a texture takes and builds textures from raw data or from picture
 * files. Both ways end in the constructor, which checks the data against the layout and keeps its
 * own copy. Pictures are held to their headers' claims before they are decoded, then unpacked to
 * four bytes per pixel.
 */
#include "platform/engine/texture.h"

#include <algorithm>
#include <limits>

#include <fmt/core.h>
#include <stb_image.h>

#include "platform/base/errors.h"

namespace quar {
namespace {

constexpr int kMaxSide = 16384;

// A format's smallest unit: its size in pixels, its bytes, and the fewest units that a level has
// along each side.
struct Block {
  int width, height, bytes;
  int leastPerSide = 1;
};

Block BlockOf(TextureFormat format) {
  using enum TextureFormat;
  switch (format) {
    case Alpha8: return {1, 1, 1};
    case Rgba32: return {1, 1, 4};
    case PvrtcRgb2:
    case PvrtcRgba2: return {8, 4, 8, 2};
    case PvrtcRgb4:
    case PvrtcRgba4: return {4, 4, 8, 2};
    case Dxt1:
    case EtcRgb4:
    case Etc2Rgb:
    case Etc2Rgba1: return {4, 4, 8};
    case Dxt5:
    case Etc2Rgba8:
    case Astc4x4: return {4, 4, 16};
    case Astc6x6: return {6, 6, 16};
    case Astc8x8: return {8, 8, 16};
    case Astc10x10: return {10, 10, 16};
    case Astc12x12: return {12, 12, 16};
  }
  throw ArgumentError("unknown texture format");
}

bool IsAllowedSize(int width, int height) {
  return std::min(width, height) >= 1 && std::max(width, height) <= kMaxSide;
}

/// Whether the file is a PNG that holds all the bytes that its chunks claim.
bool IsWholePng(ByteView file) {
  constexpr std::size_t kSignatureSize = 8;
  constexpr std::size_t kChunkFrameSize = 12;  // Length and type before the data, checksum after it.
  if (!AsText(file).starts_with("\x89PNG")) return false;
  // Steps from chunk to chunk: a first chunk with 13 bytes of data starts at 8, so the next is at
  // 8 + 12 + 13 = 33. A length that points past the end stops the loop, and the file is refused.
  for (std::size_t at = kSignatureSize; at + kChunkFrameSize <= file.size();) {
    if (AsText(file).substr(at + 4, 4) == "IEND") return true;
    at += kChunkFrameSize + LoadBig(file.subspan(at, 4));
  }
  return false;
}

}  // namespace

std::size_t TextureLayout::DataSize() const {
  if (!IsAllowedSize(width, height)) throw ArgumentError(fmt::format("a texture cannot be {} x {}", width, height));
  const Block block = BlockOf(format);
  const auto blocks = [&](int pixels, int perBlock) {
    // Rounds up to whole blocks, then to the format's least. PvrtcRgb2 at 8 x 8 needs 1 x 2
    // blocks, is raised to 2 x 2 and takes 32 bytes.
    return static_cast<std::size_t>(std::max((pixels + perBlock - 1) / perBlock, block.leastPerSide));
  };
  std::size_t size = 0;
  // Halves both sides until both are zero; a side that gets there first still counts as one block
  // or more. Rgba32 at 4 x 1 gives 16 + 8 + 4 = 28 bytes.
  for (int across = width, down = height; across > 0 || down > 0; across /= 2, down /= 2) {
    size += blocks(across, block.width) * blocks(down, block.height) * static_cast<std::size_t>(block.bytes);
    if (!mipChain) break;
  }
  return size;
}

Texture::Texture(const TextureLayout& layout, ByteView data, std::string name)
    : EngineObject(std::move(name)), m_layout(layout) {
  // Also throws for a size that is not allowed. Bytes beyond the needed ones are dropped.
  const std::size_t size = layout.DataSize();
  if (data.size() < size) throw ArgumentError(fmt::format("the texture needs {} bytes and got {}", size, data.size()));
  m_pixels = ToBytes(data.first(size));
}

Handle<Texture> Texture::FromPicture(ByteView file, std::string name) {
  // The decoder makes room for whatever a header claims, so the claims are held against the file's size first.
  constexpr std::int64_t kMostPixelsPerByte = std::int64_t{8} * 1032;  // A one-bit PNG at deflate's best ratio.
  const bool knownKind = IsWholePng(file) || AsText(file).starts_with("\xFF\xD8");
  // The decoder takes its length as an int, so a larger file is cut to what fits.
  const auto size = static_cast<int>(std::min<std::size_t>(file.size(), std::numeric_limits<int>::max()));

  TextureLayout layout;
  int channels = 0;
  // Frees the decoder's memory on every way out, including a throw from the constructor, which has
  // its own copy by the time it returns.
  std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(nullptr, &stbi_image_free);
  // Reads only the header at first. A file of 100 bytes may claim up to 825,600 pixels, so 1000 x
  // 1000 is refused before room is made for it.
  if (knownKind && stbi_info_from_memory(file.data(), size, &layout.width, &layout.height, &channels) != 0 &&
      IsAllowedSize(layout.width, layout.height) &&
      std::int64_t{layout.width} * layout.height <= size * kMostPixelsPerByte) {
    pixels.reset(stbi_load_from_memory(file.data(), size, &layout.width, &layout.height, &channels, STBI_rgb_alpha));
  }
  if (!pixels) throw FormatError("the bytes are not a picture that fits a texture");
  return std::make_shared<Texture>(layout, ByteView(pixels.get(), layout.DataSize()), std::move(name));
}

}  // namespace quar
