/*
 * Reuses sprite records: a request takes the one returned last, or a new one when none is left.
 */
#include "assets/draw_sprite_info.h"

namespace quar {
namespace {

std::vector<std::shared_ptr<DrawSpriteInfo>> infoPools;

}  // namespace

std::shared_ptr<DrawSpriteInfo> DrawSpriteInfo::GetDrawSpriteInfo(float px, float py, SpriteInfo pspr) {
  if (infoPools.empty()) infoPools.push_back(std::make_shared<DrawSpriteInfo>());
  auto info = std::move(infoPools.back());
  infoPools.pop_back();
  info->posx = px;
  info->posy = py;
  info->spr = std::move(pspr);
  return info;
}

// The next taker gets this same object, so the caller must not use it afterwards. Dropping `spr`
// keeps idle records from holding sprite data.
void DrawSpriteInfo::Push2Pool(std::shared_ptr<DrawSpriteInfo> info) {
  if (!info) return;
  info->spr = nullptr;
  info->texIndex = -1;
  infoPools.push_back(std::move(info));
}

void DrawSpriteInfo::Push2Pool(std::vector<std::shared_ptr<DrawSpriteInfo>>& infos) {
  for (auto& info : infos) Push2Pool(std::move(info));
  infos.clear();
}

}  // namespace quar
