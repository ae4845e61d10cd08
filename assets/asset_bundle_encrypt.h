#pragma once

#include "platform/format_keys.h"

namespace quar {

struct AssetBundleEncrypt {
  static constexpr int mOffset = format_keys::kBundleOffset;

  /// How many bytes of filler stand before the bundle in every bundle file.
  static constexpr int GetDecryptOffset() { return mOffset & 0xF; }
};

}  // namespace quar
