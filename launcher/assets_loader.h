#pragma once

#include <map>
#include <string>
#include <vector>

#include "assets/load_records.h"
#include "platform/engine/asset_bundle.h"
#include "platform/engine/component.h"
#include "platform/engine/plain_assets.h"

namespace quar {

enum class LoadModeType { Sync = 0, Async = 1 };

/// Also known as `GamePreUpdate::LoadAssetType`.
enum class BootAssetType { Image = 0, Text = 1, Bytes = 2, AssetBundle = 3, GameScene = 4 };

struct PreResourceDelegate {
  using LoadedDone = ResourceDelegate::LoadedDone;
  using LoadingWWWProgress = ResourceDelegate::LoadingWWWProgress;
};

/// Preloads the boot bundles into tables that outlive the boot scene, and loads single files. It takes a file from the
/// storage when it is there, and otherwise from the package. Main thread only.
class AssetsLoader : public Script {
 public:
  /// The shaders, the fonts and then `NecessaryName`. A bundle that does not open is passed over; a name that occurs
  /// twice, and so any second run, is an `ArgumentError`.
  void LoadNecessaryResource();
  /// Only the shaders and the fonts.
  void LoadNecessaryAssets();

  /// Loads the file whose path is `assetPath` in lower case.
  ///
  /// | `assetType` | `Sync` gives                               | `Async` gives                                 |
  /// | ----------- | ------------------------------------------ | --------------------------------------------- |
  /// | Image       | a sprite                                   | a sprite                                      |
  /// | Text        | no call                                    | no call                                       |
  /// | Bytes       | the bytes                                  | the bytes without a byte-order mark           |
  /// | AssetBundle | the bundle's asset `args[0]`, with `args`  | as for Bytes                                  |
  /// | GameScene   | the bundle, or nothing                     | the bundle's asset that is named as the file  |
  ///
  /// A text asset comes as its bytes. `Sync` throws when it cannot read the file, or open it as a bundle for
  /// `AssetBundle`, and it needs a callback. `Async` logs and calls back with nothing, except that it ignores a missing
  /// file, and it calls only a callback that has a target.
  void Load(const std::string& assetPath, const PreResourceDelegate::LoadedDone& callBack, LoadModeType modeType,
            BootAssetType assetType, const Args& args);

  static std::map<std::string, Handle<Font>> m_dicFont;
  static std::map<std::string, Handle<Shader>> m_dicShaders;
  /// Empty for a UI bundle that did not open.
  static std::map<std::string, Handle<AssetBundle>> m_preLoadBundleDic;

  std::vector<std::string> NecessaryName = {
      "resourcesab/local/uisprites/loadingbg_001.pack3d", "resourcesab/local/uisprites/loadingbg_002.pack3d",
      "resourcesab/local/uisprites/loadingbg_003.pack3d", "resourcesab/local/uisprites/ui_logincreat.pack3d",
      "resourcesab/local/uisprites/ui_preupdate.pack3d",  "resourcesab/local/uisprites/ui_update.pack3d",
      "resourcesab/local/uisprites/ui_login.pack3d",      "resourcesab/local/uiprefabs/loadingdialog.pack3d",
      "resourcesab/local/uiprefabs/reconectdlg.pack3d",   "resourcesab/local/uiprefabs/updatedialog.pack3d"};

 private:
  /// `offset` is the bundle data offset when the load was asked for, which game code may change in the meantime.
  static Routine LoadWithWWW(std::string path, std::string resName, AsyncLoadData done, BootAssetType assetType,
                             int offset);
};

}  // namespace quar
