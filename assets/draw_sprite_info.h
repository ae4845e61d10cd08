#pragma once

#include <memory>
#include <vector>

#include "assets/pvr.h"

namespace quar {

/// One sprite to draw. The records come from a last-in first-out pool that belongs to the main thread.
struct DrawSpriteInfo {
  using SpriteInfo = std::shared_ptr<PVR::PVRSpriteInfo>;

  static std::shared_ptr<DrawSpriteInfo> GetDrawSpriteInfo(float px, float py, SpriteInfo pspr);
  static std::shared_ptr<DrawSpriteInfo> GetDrawSpriteInfo(SpriteInfo pspr, float px, float py) {
    return GetDrawSpriteInfo(px, py, std::move(pspr));
  }

  static void Push2Pool(std::shared_ptr<DrawSpriteInfo> info);
  /// Leaves the list empty.
  static void Push2Pool(std::vector<std::shared_ptr<DrawSpriteInfo>>& infos);

  float posx = 0, posy = 0;  ///< Where the sprite's pivot goes, in pixels.
  SpriteInfo spr;
  int texIndex = -1;  ///< Free for the game.
};

}  // namespace quar
