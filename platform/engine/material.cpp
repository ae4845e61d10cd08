/*
 * Looks textures up without adding an entry for a property that is missing.
 */
#include "platform/engine/material.h"

namespace quar {

Handle<Texture> Material::GetTexture(const std::string& property) const {
  const auto entry = m_textures.find(property);
  return entry == m_textures.end() ? nullptr : entry->second;
}

}  // namespace quar
