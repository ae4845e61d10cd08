#include "platform/engine/asset_bundle.h"

#include <algorithm>

#include "platform/base/byte_reader.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/base/process_wide.h"
#include "platform/engine/plain_assets.h"
#include "platform/engine/texture.h"
#include "platform/system/digest.h"
#include "platform/system/file_system.h"
#include "platform/system/format_keys.h"

namespace quar {
namespace {

auto& OpenBundles() { return ProcessWide<std::vector<Handle<AssetBundle>>, AssetBundle>(); }

Handle<AssetBundle> Refuse(const std::string& source, const std::string& reason) {
  Console::Error("cannot open the asset bundle " + source + ": " + reason);
  return nullptr;
}

}  // namespace

AssetBundle::AssetBundle(std::string source, ByteView file, int offset) : EngineObject(std::move(source)) {
  ByteReader head(file, offset);
  if (AsText(head.Take(format_keys::kBundleSignature.size())) != format_keys::kBundleSignature) {
    throw FormatError("the signature is missing");
  }
  const auto checksum = head.Read<std::uint32_t>();
  const ByteView body = head.Take(head.Read<std::uint32_t>());
  if (Crc32(body) != checksum) throw FormatError("the checksum does not match");

  for (ByteReader reader(body); reader.Remaining() > 0;) {
    const auto kind = static_cast<Kind>(reader.Read<std::uint8_t>());
    if (kind > Kind::Scene) throw FormatError("an asset is of an unknown kind");
    const ByteView name = reader.Take(reader.Read<std::uint16_t>());
    const ByteView data = reader.Take(reader.Read<std::uint32_t>());
    m_entries.push_back({kind, std::string(AsText(name)), ToBytes(data), nullptr});
  }
}

Handle<AssetBundle> AssetBundle::OpenFile(const std::string& path, int offset) {
  try {
    return Open(path, ReadFile(path), offset);
  } catch (const IoError& error) {
    return Refuse(path, error.what());
  }
}

Handle<AssetBundle> AssetBundle::Open(const std::string& source, ByteView file, int offset) {
  if (std::ranges::count(OpenBundles(), source, &AssetBundle::Name) > 0) return Refuse(source, "it is open already");
  try {
    return OpenBundles().emplace_back(Handle<AssetBundle>(new AssetBundle(source, file, offset)));
  } catch (const Error& error) {
    return Refuse(source, error.what());
  }
}

std::optional<std::string> AssetBundle::FindScene(std::string_view name) {
  for (const auto& bundle : OpenBundles()) {
    for (const Entry& entry : bundle->m_entries) {
      if (entry.kind == Kind::Scene && entry.name == name) return std::string(AsText(entry.data));
    }
  }
  return std::nullopt;
}

Handle<EngineObject> AssetBundle::LoadAsset(std::string_view name) {
  const std::string wanted = LowerCase(name);
  for (Entry& entry : m_entries) {
    if (entry.kind != Kind::Scene && LowerCase(entry.name) == wanted) return Load(entry);
  }
  return nullptr;
}

Handle<EngineObject> AssetBundle::Load(Entry& entry) {
  if (IsAlive(entry.asset)) return entry.asset;
  switch (entry.kind) {
    case Kind::Text: return entry.asset = std::make_shared<TextAsset>(entry.name, entry.data);
    case Kind::Shader: return entry.asset = std::make_shared<Shader>(entry.name, entry.data);
    case Kind::Font: return entry.asset = std::make_shared<Font>(entry.name, entry.data);
    case Kind::Picture: Console::Guard([&] { entry.asset = Texture::FromPicture(entry.data, entry.name); }); break;
    case Kind::Scene: break;
  }
  return entry.asset;
}

void AssetBundle::Destroy() {
  EngineObject::Destroy();
  m_entries.clear();
  std::erase(OpenBundles(), HandleOf(this));
}

}  // namespace quar
