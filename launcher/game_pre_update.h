#pragma once

#include "assets/async_file_operate.h"
#include "launcher/assets_loader.h"
#include "launcher/dictionary_ex.h"
#include "launcher/new_core_loader.h"
#include "launcher/splash_movie.h"
#include "launcher/xml_parser.h"
#include "platform/engine/ui_elements.h"

namespace quar {

enum class PreUpdateType { UpdateTips = 0 };

/// The one component of the boot scene. From its creation it runs the whole start-up: the log file, the built-in
/// texts, the update, the code pack, the boot bundles, and at last the switch to the scene "Main", which destroys it.
/// Without a usable code pack it logs "not load gcode.pak" and goes on.
///
/// It pumps `FileStreamManager::ProcessMsg` each frame; after the switch the game must do that itself.
class GamePreUpdate : public Script {
 public:
  using LoadAssetType = BootAssetType;
  using XMLParser = quar::XMLParser;
  using XMLNode = quar::XMLNode;
  using XMLNodeList = quar::XMLNodeList;
  using NewCoreLoader = quar::NewCoreLoader;
  template <class TKey, class TValue, class... HashAndEqual>
  using DictionaryEx = quar::DictionaryEx<TKey, TValue, HashAndEqual...>;

  /// What the boot scene supplies. The chain does not use the panel or the movie, and needs all the others.
  struct SceneReferences {
    Handle<UiImage> m_bgImage;
    Handle<UiText> m_rectMsg;
    Handle<UiImage> m_rectPanel;
    Handle<Transform> m_loadingImage;
    Handle<AssetsLoader> m_assetsLoader;
    Handle<UiRawImage> m_splashImage;
    Handle<SplashMovie> m_splashMovie;
  };

  explicit GamePreUpdate(SceneReferences references);

  /// Calls back after `time` seconds, unless the boot scene has gone by then.
  std::shared_ptr<RunningRoutine> FrameTimer(float time, Action callBack);

  // For the boot screen's buttons.
  void OnCancelClick();
  void OnConfirmClick() {}

  Vector3 roateAngle{0, 0, -30};  ///< One step of the loading icon, in degrees.
  std::string mgcodeName = "gcode.pak";

 protected:
  void OnCreate() override;
  void OnFrame() override;

  static void LoadLocalConfig();
  void ShowTipsMsg(const std::string& msg);
  /// Only the first call does anything.
  void LoadGameScene();

 private:
  void SplashFinishCallBack();
  void UpdateLibFinishCallBack(bool needRestart);
  void LoadAssembly();
  void OnLoadOutsideHandle(WebRequest& www, bool bSuccess, const std::string& strUrl);
  void OnCodePackRead(AsyncFileOperateCallback& /*lastEntry*/) { LoadGameScene(); }
  void GoOnWithoutCodePack();

  SceneReferences m_scene;
  double m_deltaTime = 0;  ///< Game time of the icon's last step.
  std::shared_ptr<AsyncFileOperate> m_codePack;
  bool m_leaving = false;
};

}  // namespace quar
