/*
 * Keeps the launch settings, the storage and asset paths and the running platform. The platform is
 * taken from the engine's settings once and then decides the asset folder names, the platform
 * tests and whether the package archive is listed. The default paths are also built at first use,
 * so the engine must know its settings before these methods are called.
 */
#include "launcher/utility.h"

#include "platform/engine/engine.h"
#include "platform/engine/preferences.h"
#include "platform/system/zip_reader.h"

namespace quar {
namespace {

// An optional, so that an empty path that was set still counts as set and is not replaced by the
// default.
std::optional<std::string> sResInPath;

RunningPlatform DecidedPlatform() {
  static const RunningPlatform platform = Engine::Settings().platform;
  return platform;
}

}  // namespace

std::string Utility::sPrivacyUrl, Utility::sAgreementUrl, Utility::sDevOpsData, Utility::sAgeHintMsg;
std::string Utility::ServerChannelID, Utility::sLoginDomain, Utility::sServerLsitIp, Utility::sServerLsitPort;
std::string Utility::sCDNPath, Utility::sInternal;
std::string Utility::sChargeDomain = "http://127.0.0.1:8088/Order/CreateOrder";
bool Utility::IsDirtyWord62 = true;
bool Utility::IsIosAudit = false;
std::map<std::string, bool> Utility::InstallFilesMap;

std::string& Utility::CACHE_PATH() {
  static std::string path = Engine::Settings().storagePath + "/";
  return path;
}

const std::string& Utility::ResInPath() {
  return sResInPath ? *sResInPath : sResInPath.emplace(Engine::AssetPath() + "/");
}
void Utility::SetResInPath(std::string path) { sResInPath = std::move(path); }

std::optional<std::string> Utility::GetPlatformName() { return GetPlatformForAssetBundles(DecidedPlatform()); }

// The spelling, letter case included, becomes part of asset paths: on Windows `sSceneAssetPath`
// gives "windows/ss/".
std::optional<std::string> Utility::GetPlatformForAssetBundles(RunningPlatform platform) {
  switch (platform) {
    case RunningPlatform::OSXPlayer: return "OSX";
    case RunningPlatform::WindowsPlayer: return "windows";
    case RunningPlatform::IPhonePlayer: return "ios";
    case RunningPlatform::Android: return "android";
    case RunningPlatform::WebGLPlayer: return "WebGL";
    default: return std::nullopt;
  }
}

std::optional<std::string> Utility::GetTitlePlatformName() { return isAndroid() ? "Android" : GetPlatformName(); }

bool Utility::isIOS() { return DecidedPlatform() == RunningPlatform::IPhonePlayer; }
bool Utility::isAndroid() { return DecidedPlatform() == RunningPlatform::Android; }
bool Utility::isWindows() { return DecidedPlatform() == RunningPlatform::WindowsPlayer; }
bool Utility::isOSX() { return DecidedPlatform() == RunningPlatform::OSXPlayer; }

std::string Utility::GetCurResVersion() { return Preferences::GetString("LocalResVersion", "000"); }

void Utility::CheckInstalledPathFiles() {
  if (!IsMobileAndroid()) return;
  constexpr std::string_view kAssets = "assets/";
  ZipReader package(Engine::Settings().packagePath);
  while (const auto entry = package.NextFile()) {
    const std::size_t assets = entry->name.find(kAssets);
    // "assets/Lua/Main.txt" is entered as "lua/main.txt", and a name without "assets/" is entered
    // whole. Lookups must therefore use lower case. An entry that is already there is left alone,
    // so a second run changes nothing for the same archive.
    InstallFilesMap.try_emplace(
        LowerCase(entry->name.substr(assets == std::string::npos ? 0 : assets + kAssets.size())), true);
  }
}

}  // namespace quar
