#include "example/formats/bundle_writer.h"

#include "platform/digest.h"
#include "platform/format_keys.h"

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

}  // namespace quar::example
