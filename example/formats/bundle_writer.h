#pragma once

#include <string>
#include <vector>

#include "platform/engine/asset_bundle.h"

namespace quar::example {

struct BundleAsset {
  AssetBundle::Kind kind;
  std::string name;
  std::string data;
};

/// An asset bundle file whose bundle begins at `offset`.
Bytes WriteBundle(const std::vector<BundleAsset>& assets, int offset);

/// A PNG file of one row of pixels, three bytes each.
std::string WritePicture(std::string_view rgb);

}  // namespace quar::example
