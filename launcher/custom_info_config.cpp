#include "launcher/custom_info_config.h"

#include <fmt/core.h>

#include "core/game_log.h"
#include "launcher/launch_info.h"
#include "platform/base/errors.h"
#include "platform/engine/preferences.h"
#include "platform/text/number_text.h"
#include "platform/text/string_tools.h"

namespace quar {
namespace {

CustomInfoConfig::VersionsByServerType ReadVersions(std::string_view list) {
  CustomInfoConfig::VersionsByServerType versions;
  for (int type = 0; const std::string_view item : SplitAt(list, ",")) {
    if (item != "0" && item != "000") versions.emplace(type, item);
    ++type;
  }
  return versions;
}

void LogBadDocument(const std::string& text) {
  GameLog::LogError("[LibUpdater]CustomInfoConfig error,content=" + text + ",error=" + CurrentError().Text());
}

}  // namespace

std::string CustomInfoConfig::mCurResVersion;
int CustomInfoConfig::mLocalServerType = 0;
std::optional<CustomJson> CustomInfoConfig::mCustomJson;
int CustomInfoConfig::mDefaultServerType = 0;
CustomInfoConfig::VersionsByServerType CustomInfoConfig::mOfficialResVersionMapper;
CustomInfoConfig::VersionsByServerType CustomInfoConfig::mCopyRightResVersionMapper;

void CustomInfoConfig::SetUpdateGuideInfo(const std::string& xmlString) {
  GameLog::LogWarning("[LibUpdater]CustomInfoConfig content=" + xmlString);
  try {
    mCustomJson = CustomJson::Parse(xmlString);
    LoadServerTypeVersion(mCustomJson);
  } catch (const Error&) {
    LogBadDocument(xmlString);
  }

  const std::string official = GetOfficialResVersion();
  const std::string type = NumberText(mLocalServerType);
  const bool gray = Preferences::GetInt("IsGrayServer_" + type) > 0;
  const std::string grayVersion = gray ? Preferences::GetString("GrayServerResVersion_" + type) : "";
  if (IsCopyRight()) {
    mCurResVersion = GetCopyRightResVersion();
  } else {
    mCurResVersion = grayVersion.empty() ? official : grayVersion;
  }
  GameLog::LogWarning(
      fmt::format("[LibUpdater]customInfoConfig,curResversion={},officialResVersion{},isGrayServer={},serverType={}",
                  mCurResVersion, official, NumberText(gray), type));
}

void CustomInfoConfig::LoadServerTypeVersion(const std::optional<CustomJson>& json) {
  const std::string pram1 = json ? json->pram1.value_or("") : "";
  if (pram1.empty()) return;

  const auto parts = SplitAt(pram1, ";");
  mDefaultServerType = Parse<int>(Trim(ToUtf16(parts[0])));
  // Each table is emptied before its part is looked up, so a list cut short leaves it empty rather than as it was.
  mCopyRightResVersionMapper.clear();
  mCopyRightResVersionMapper = ReadVersions(Slice(parts, 1, 1).front());
  mOfficialResVersionMapper.clear();
  mOfficialResVersionMapper = ReadVersions(Slice(parts, 2, 1).front());

  const int stored = Preferences::GetInt(LocalServerTypeKey, mDefaultServerType);
  mLocalServerType = mOfficialResVersionMapper.contains(stored) ? stored : mDefaultServerType;
  GameLog::Log("[CustomInfoConfig]local serverType=" + NumberText(mLocalServerType));
}

std::optional<std::string> CustomInfoConfig::GetResVersionFromCustomJson(const std::string& xmlString) {
  try {
    const auto json = CustomJson::Parse(xmlString);
    LoadServerTypeVersion(json);
    if (json) return GetOfficialResVersion();
  } catch (const Error&) {
    LogBadDocument(xmlString);
  }
  return std::nullopt;
}

std::string CustomInfoConfig::VersionFrom(const VersionsByServerType& versions, std::string CustomJson::* fallback) {
  if (!mCustomJson) return "000";
  const auto own = versions.find(mLocalServerType);
  return own != versions.end() ? own->second : (*mCustomJson).*fallback;
}

std::string CustomInfoConfig::GetOfficialResVersion() {
  return VersionFrom(mOfficialResVersionMapper, &CustomJson::versionNow);
}

std::string CustomInfoConfig::GetCopyRightResVersion() {
  return VersionFrom(mCopyRightResVersionMapper, &CustomJson::versionReview);
}

bool CustomInfoConfig::IsCopyRight() {
  return mCustomJson && mCustomJson->approve > 0 && OsType{mCustomJson->sysType} == LaunchInfo::GetCurrentPlatform() &&
         mCustomJson->buildId == LaunchInfo::GetBuildId();
}

bool CustomInfoConfig::HasSelectedServerTypeLocalCache() {
  return mOfficialResVersionMapper.contains(Preferences::GetInt(LocalServerTypeKey, -1));
}

void CustomInfoConfig::SetSelectedServerType(int serverType) {
  if (!mOfficialResVersionMapper.contains(serverType)) return;
  mLocalServerType = serverType;
  Preferences::SetInt(LocalServerTypeKey, serverType);
  Preferences::Save();
  GameLog::Log("[CustomInfoConfig]SetSelectedServerType serverType=" + NumberText(serverType));
}

}  // namespace quar
