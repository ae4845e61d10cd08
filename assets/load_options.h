#pragma once

namespace quar {

/// Flags that the game's loaders combine with `|`. Quar only carries them.
enum class LoadOptions { Default = 0, Sync = 2, UnManagedRes = 4, LocalPath = 8, CachePath = 16, CommonAssets = 32 };

constexpr LoadOptions operator|(LoadOptions a, LoadOptions b) {
  return LoadOptions{static_cast<int>(a) | static_cast<int>(b)};
}

constexpr LoadOptions operator&(LoadOptions a, LoadOptions b) {
  return LoadOptions{static_cast<int>(a) & static_cast<int>(b)};
}

enum class LoadAssetType { Default = 0, AssetBundle = 1, Picture = 2, AudioClip = 3, LoadScene = 4, LoadPVR = 5 };

}  // namespace quar
