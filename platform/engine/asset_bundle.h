#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/engine/engine_object.h"

namespace quar {

using Hash128 = std::array<std::uint32_t, 4>;

/// A file of named assets and scenes; docs/formats.md has its layout. The engine keeps a bundle open, and its scenes
/// available, until it is destroyed.
class AssetBundle final : public EngineObject {
 public:
  enum class Kind : std::uint8_t { Text, Shader, Font, Picture, Scene };

  /// Empty, with an error on the console, when the file is missing or damaged, no bundle begins at `offset`, or the
  /// file is open already.
  static Handle<AssetBundle> OpenFile(const std::string& path, int offset);
  /// The same for a file that has been read. `source` says where it came from.
  static Handle<AssetBundle> Open(const std::string& source, ByteView file, int offset);

  /// The description of a scene in one of the open bundles.
  static std::optional<std::string> FindScene(std::string_view name);

  /// A `TextAsset`, `Shader`, `Font` or `Texture`, whatever the letter case of `name`; empty when there is none. A
  /// picture is decoded when it is first asked for.
  Handle<EngineObject> LoadAsset(std::string_view name);

  template <class T>
  std::vector<Handle<T>> LoadAllAssets() {
    std::vector<Handle<T>> assets;
    for (Entry& entry : m_entries) {
      if (auto asset = std::dynamic_pointer_cast<T>(Load(entry))) assets.push_back(std::move(asset));
    }
    return assets;
  }

  /// Closes the bundle. The assets that were loaded from it stay.
  void Destroy() override;

 private:
  struct Entry {
    Kind kind;
    std::string name;
    Bytes data;
    Handle<EngineObject> asset;
  };

  AssetBundle(std::string source, ByteView file, int offset);
  static Handle<EngineObject> Load(Entry& entry);

  std::vector<Entry> m_entries;
};

}  // namespace quar
