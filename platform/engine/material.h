#pragma once

#include <map>
#include <string>

#include "platform/engine/texture.h"

namespace quar {

/// The textures that a mesh is drawn with, by the names its shader gives them. It shares them with whoever else holds
/// them. Main thread only.
class Material final : public EngineObject {
 public:
  /// Empty when none is set under `property`.
  Handle<Texture> GetTexture(const std::string& property) const;
  void SetTexture(const std::string& property, Handle<Texture> texture) { m_textures[property] = std::move(texture); }

 private:
  std::map<std::string, Handle<Texture>> m_textures;
};

}  // namespace quar
