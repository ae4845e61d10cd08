#pragma once

namespace quar {

/// Where the bundle data starts in every asset bundle file. The tool that writes bundle files takes the same key.
struct AssetBundleEncrypt {
  /// Only its low 4 bits count. Game code may set it on the main thread, before it opens a bundle.
  static int mOffset;

  /// How many bytes of filler stand before the bundle in every bundle file: 0 to 15.
  static int GetDecryptOffset() { return mOffset & 0xF; }
};

}  // namespace quar
