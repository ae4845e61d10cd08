#pragma once

#include <map>

#include "launcher/custom_json.h"

namespace quar {

/// Decides, from the custom-information document, this device's server type, whether this is a review build, and the
/// resource version that the updater fetches. Main thread only.
class CustomInfoConfig {
 public:
  using CustomJson = quar::CustomJson;
  using NoticeInfo = quar::NoticeInfo;
  using CopyRightServerInfo = quar::CopyRightServerInfo;
  using VersionsByServerType = std::map<int, std::string>;

  static constexpr const char* LocalServerTypeKey = "LocalServerType";

  /// Stores the document and sets `mCurResVersion`: the review version for a review build, else the stored version of
  /// a gray server, else the official one. A bad document is logged, and the version decided without it.
  static void SetUpdateGuideInfo(const std::string& xmlString);

  /// Reads `pram1` and chooses the server type: the stored one if it has an official version, else the default. A
  /// malformed `pram1` throws, and what was read before stays.
  static void LoadServerTypeVersion(const std::optional<CustomJson>& json);

  /// Applies a document's `pram1` without storing the document. None, with a logged error, for a bad one.
  static std::optional<std::string> GetResVersionFromCustomJson(const std::string& xmlString);

  // "000" while no document is stored.
  static std::string GetOfficialResVersion();
  static std::string GetCopyRightResVersion();
  static std::string GetCopyRightBuildId() { return mCustomJson ? mCustomJson->buildId.value_or("") : "000"; }

  /// Whether this very build is under review.
  static bool IsCopyRight();
  static std::optional<std::vector<CopyRightServerInfo>> GetCopyRightServerList() {
    return mCustomJson ? mCustomJson->approveInfo : std::nullopt;
  }

  static const std::string& GetCurResVersion() { return mCurResVersion; }
  static void ModifyCurResVersion(std::string grayServerResVerStr, std::string_view /*officialResVersionStr*/) {
    mCurResVersion = std::move(grayServerResVerStr);
  }

  static bool HasSelectedServerTypeLocalCache();
  static int GetSelectedServerType() { return mLocalServerType; }
  /// Saves the choice, provided that the type has an official version.
  static void SetSelectedServerType(int serverType);
  static int GetDefaultServerShowType() { return mDefaultServerType; }

  static bool IsLauncher() { return true; }
  static const std::optional<CustomJson>& GetJson() { return mCustomJson; }
  static VersionsByServerType& GetOfficialResVersionMapper() { return mOfficialResVersionMapper; }
  static VersionsByServerType& GetCopyRightResVersionMapper() { return mCopyRightResVersionMapper; }

  static std::string mCurResVersion;
  static int mLocalServerType;

 private:
  static std::string VersionFrom(const VersionsByServerType& versions, std::string CustomJson::* fallback);

  static std::optional<CustomJson> mCustomJson;
  static int mDefaultServerType;
  static VersionsByServerType mOfficialResVersionMapper;
  static VersionsByServerType mCopyRightResVersionMapper;
};

}  // namespace quar
