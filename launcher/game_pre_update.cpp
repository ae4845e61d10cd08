#include "launcher/game_pre_update.h"

#include "assets/asset_bundle_encrypt.h"
#include "assets/file_stream_manager.h"
#include "core/game_out_log_tool.h"
#include "launcher/custom_info_config.h"
#include "launcher/launch_info.h"
#include "launcher/lib_updater.h"
#include "launcher/remote_config.h"
#include "platform/base/console.h"
#include "platform/base/memory_stream.h"
#include "platform/engine/device.h"
#include "platform/engine/engine.h"
#include "platform/engine/scenes.h"
#include "platform/system/clock.h"
#include "platform/system/file_system.h"
#include "platform/system/format_keys.h"
#include "platform/text/string_tools.h"

namespace quar {
namespace {

constexpr double kIconStepSeconds = 0.12;
constexpr int kFirstModuleNumber = 100;

/// The bytes come in groups of nine, of which the last is stored as it is.
void UnscrambleGroups(MutableByteView bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::size_t position = i % 9;
    if (position == 8) continue;
    const std::uint8_t key = format_keys::kCodePackGroup[position];
    switch (position) {
      case 3: bytes[i] += key; break;
      case 2:
      case 5:
      case 7: bytes[i] -= key; break;
      default: bytes[i] ^= key;
    }
  }
}

void LoadCodePackEntry(AsyncFileOperateCallback& entry) {
  try {
    if (Parse<int>(entry.resName) >= kFirstModuleNumber) {
      CodeRuntime::LoadModule(entry.bytes);
    } else if (const auto error = CodeRuntime::LoadMetadata(entry.bytes, MetadataMode::Superset);
               error != MetadataError::Ok) {
      GameLog::LogError("loadMetadata " + entry.resName + ", error = " + ToString(error));
    }
  } catch (...) {
    GameLog::LogError("Exception " + entry.resName + ", error = " + CurrentError().Text());
  }
}

Routine WaitForSecondsCallBack(float time, Action callBack) {
  co_await WaitSeconds{time};
  callBack();
}

}  // namespace

GamePreUpdate::GamePreUpdate(SceneReferences references) : m_scene(std::move(references)) {
  if (!m_scene.m_bgImage || !m_scene.m_rectMsg || !m_scene.m_loadingImage || !m_scene.m_assetsLoader ||
      !m_scene.m_splashImage) {
    throw MissingArgumentError("the boot scene lacks something that the start-up needs");
  }
}

void GamePreUpdate::OnCreate() {
  Screen::autoRotation = Screen::allowLandscapeLeft = Screen::allowLandscapeRight = true;
  Screen::allowPortrait = Screen::allowPortraitUpsideDown = false;
  // A phone with a full disk cannot have a log file, but it can still run the game.
  Console::Guard([] { GameOutLogTool::Instance().Init(); });
  SplashFinishCallBack();
}

void GamePreUpdate::SplashFinishCallBack() {
  LoadLocalConfig();
  m_scene.m_bgImage->Owner()->SetActive(true);
  m_scene.m_splashImage->Owner()->SetActive(false);
  ShowTipsMsg(LaunchInfo::GetUdpateLangage("LoadingTips001"));
  LibUpdater(false).StartUpdateLib({HandleOf(this), &GamePreUpdate::UpdateLibFinishCallBack});
}

void GamePreUpdate::LoadLocalConfig() {
  if (const auto words = Engine::LoadTextResource("Local/Config/InitString")) LaunchInfo::SetWordsInfo(words->Text());

  if (const auto version = Engine::LoadTextResource("Local/Config/Version"); !version) {
    LaunchInfo::mstrPackageVersion = "";
  } else if (const std::string text = version->Text(); !text.empty()) {
    if (const auto parts = SplitAt(text, "|"); parts.size() >= 2) {
      LaunchInfo::mstrPackageVersion = parts[0];
      LaunchInfo::SetLocalNumberVersion(parts[1]);
    }
    GameLog::LogWarning("PackageVersion=" + LaunchInfo::mstrPackageVersion +
                        "LocalNumberVersion=" + NumberText(LaunchInfo::GetLocalNumberVersion()));
  }

  LaunchInfo::SetUpdaterAddress(Engine::LoadTextResource("Local/Config/Login"));
}

void GamePreUpdate::ShowTipsMsg(const std::string& msg) {
  m_scene.m_rectMsg->text = msg;
  GameLog::Log("--------------------Tips " + msg);
}

void GamePreUpdate::UpdateLibFinishCallBack(bool /*needRestart*/) { LoadAssembly(); }

void GamePreUpdate::LoadAssembly() {
  const std::string path = LaunchInfo::GetLoadPath(mgcodeName);
  GameLog::Log("[gcode.pak]LoadPath:" + path);
  WWWLoader::Loader()->StartLoadByWebRequest(path, {HandleOf(this), &GamePreUpdate::OnLoadOutsideHandle});
}

void GamePreUpdate::OnLoadOutsideHandle(WebRequest& www, bool bSuccess, const std::string& /*strUrl*/) {
  if (!bSuccess) return GoOnWithoutCodePack();
  try {
    Bytes pack = www.TakeBody();
    if (CustomInfoConfig::mLocalServerType > 0 || !RemoteConfig::IsOpenUpdate()) UnscrambleGroups(pack);
    const bool outside = FileExists(LaunchInfo::OutsideGetPathSuffix(mgcodeName));

    m_codePack = std::make_shared<AsyncFileOperate>();
    m_codePack->zipName = mgcodeName;
    m_codePack->LoadPath = (outside ? LaunchInfo::OutsideABPath() : LaunchInfo::InsideABPath()) + "/";
    m_codePack->stream = std::make_shared<MemoryStream>(std::move(pack));
    m_codePack->zipReadAll = true;
    m_codePack->progress = &LoadCodePackEntry;
    m_codePack->callback = {HandleOf(this), &GamePreUpdate::OnCodePackRead};
    FileStreamManager::Instance().AddFileOperate(m_codePack);
  } catch (...) {
    GameLog::LogWarning(CurrentError().Text());
  }
}

void GamePreUpdate::OnFrame() {
  if (Clock::FrameTime() - m_deltaTime > kIconStepSeconds) {
    m_scene.m_loadingImage->Rotate(roateAngle);
    m_deltaTime = Clock::FrameTime();
  }

  // Asked before the pump: once the worker has finished, the pump delivers everything that will ever come.
  const bool packFinished = m_codePack && m_codePack->finished;
  FileStreamManager::Instance().ProcessMsg();
  if (packFinished && !m_leaving) GoOnWithoutCodePack();
}

void GamePreUpdate::GoOnWithoutCodePack() {
  GameLog::LogError("not load gcode.pak");
  LoadGameScene();
}

void GamePreUpdate::LoadGameScene() {
  if (std::exchange(m_leaving, true)) return;
  m_scene.m_assetsLoader->LoadNecessaryResource();
  AssetBundle::OpenFile(LaunchInfo::GetABPath("resourcesab/local/scenes/main.pack3d"),
                        AssetBundleEncrypt::GetDecryptOffset());
  Scenes::SwitchTo("Main");
}

std::shared_ptr<RunningRoutine> GamePreUpdate::FrameTimer(float time, Action callBack) {
  return StartRoutine(WaitForSecondsCallBack(time, std::move(callBack)));
}

void GamePreUpdate::OnCancelClick() { Engine::Quit(); }

}  // namespace quar
