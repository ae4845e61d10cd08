#pragma once

#include "platform/format_keys.h"

namespace quar {

/// Where the bundle data starts in every asset bundle file. The tool that writes bundle files takes the same key.
struct AssetBundleEncrypt {
  static constexpr int mOffset = format_keys::kBundleOffset;

  /// How many bytes of filler stand before the bundle in every bundle file.
  static constexpr int GetDecryptOffset() { return mOffset & 0xF; }
};

}  // namespace quar
