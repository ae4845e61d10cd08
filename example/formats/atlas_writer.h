#pragma once

#include <string>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/engine/geometry.h"

namespace quar::example {

struct AtlasSprite {
  std::string name;
  Rect rect;
  Vector2 pivot{0.5F};
};

/// A square PVR atlas of DXT5 blocks that are all grey. A `tableVersion` below 2 stores its rectangles as floats.
Bytes WriteAtlas(std::uint32_t side, const std::vector<AtlasSprite>& sprites, float tableVersion = 2);

}  // namespace quar::example
