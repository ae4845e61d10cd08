#include "example/formats/bundle_writer.h"

#include <stb_image_write.h>

#include "platform/system/digest.h"
#include "platform/system/format_keys.h"

namespace quar::example {

Bytes WriteBundle(const std::vector<BundleAsset>& assets, int offset) {
  Bytes body;
  for (const auto& [kind, name, data] : assets) {
    AppendLittle(body, static_cast<std::uint8_t>(kind));
    AppendLittle(body, static_cast<std::uint16_t>(name.size()));
    Append(body, AsBytes(name));
    AppendLittle(body, static_cast<std::uint32_t>(data.size()));
    Append(body, AsBytes(data));
  }

  Bytes file(static_cast<std::size_t>(offset));
  Append(file, AsBytes(format_keys::kBundleSignature));
  AppendLittle(file, Crc32(body));
  AppendLittle(file, static_cast<std::uint32_t>(body.size()));
  Append(file, body);
  return file;
}

std::string WritePicture(std::string_view rgb) {
  std::string file;
  const auto append = [](void* to, void* bytes, int size) {
    static_cast<std::string*>(to)->append(static_cast<char*>(bytes), static_cast<std::size_t>(size));
  };
  stbi_write_png_to_func(append, &file, static_cast<int>(rgb.size() / 3), 1, 3, rgb.data(), 0);
  return file;
}

}  // namespace quar::example
