/*
 * Lists a bundle's users and drops the ones that are gone only when a count is asked for.
 */
#include "assets/cached_asset_bundle_info.h"

#include <algorithm>

namespace quar {

void CachedAssetBundleInfo::AddUser(User user) {
  const auto object = user.object.lock();
  const auto isKnown = [&](const User& known) { return known.object.lock() == object; };
  if (IsAlive(Bundle) && object && std::ranges::none_of(refList, isKnown)) refList.push_back(std::move(user));
}

int CachedAssetBundleInfo::GetRefCount() {
  std::erase_if(refList, [](const User& user) {
    // An engine object can be destroyed while pointers to it remain, so expiry alone would miss
    // it.
    const auto engineObject = user.engineObject.lock();
    return user.object.expired() || (engineObject && engineObject->IsDestroyed());
  });
  return static_cast<int>(refList.size());
}

}  // namespace quar
