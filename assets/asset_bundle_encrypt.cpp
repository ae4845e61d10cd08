/*
 * Starts the shared offset at the key the bundle format defines.
 */
#include "assets/asset_bundle_encrypt.h"

#include "platform/system/format_keys.h"

namespace quar {

int AssetBundleEncrypt::mOffset = format_keys::kBundleOffset;

}  // namespace quar
