/*
 * Stores the remote configuration's XML as a map from resource ID to attributes and answers typed
 * questions from it. The getters read the attribute "Value" through `Text` and convert it, and
 * many keep the result in a cache at file level. Storing a further document does not reset those
 * caches. A value that should take effect therefore has to be stored before the first call of a
 * getter that settles on what it finds.
 */
#include "launcher/remote_config.h"

#include "launcher/launch_info.h"
#include "launcher/xml_parser.h"
#include "platform/system/format_keys.h"
#include "platform/text/string_tools.h"
#include "text/string_helper.h"

namespace quar {
namespace {

// Marks a cache that is still to be filled. Where the test is `< 0`, any negative value counts as
// unread: a configured -5 is returned, but parsed anew at each call.
constexpr int kUnread = -1;
// Split at ";" into levels and at "," into a name and two numbers: "Low,30,70" becomes the key
// "Low" with {30, 70}.
constexpr std::string_view kDefaultLoadLimits =
    "Lowest,3,4;Lower,25,30;Low,30,70;Normal,60,70;High,105,140;Higher,126,150;Highest,147,150";

bool bSettedChannelConfig = false;
std::map<std::string, std::map<std::string, std::string>> mDictUpdaterGuide;

std::string mAbCdnPath;
// 0 doubles as "not found yet", so an offset that decodes to 0 is worked out again at each call.
std::uint64_t massetBundleOffset = 0;
std::optional<RemoteConfig::LoadLimits> mLoadLimitCountList;
int miDisplayFps = kUnread;
int miMaxLoadCount = kUnread;
int miMaxLoadBufferSize = kUnread;
int mLogLevel = kUnread;
int mOpenGC = kUnread;
int mHotUpdateJITFlags = kUnread;
int mServerMsgTimeout = kUnread;

std::string Text(const std::string& key) { return RemoteConfig::GetUpdaterConfig(key, "Value"); }
bool Switch(const std::string& key) { return RemoteConfig::BoolParse(Text(key), false); }

/// A value that is there but unreadable is 0.
int Integer(const std::string& key, int whenMissing = 0) {
  const std::string text = Text(key);
  return text.empty() ? whenMissing : RemoteConfig::IntParse(text, 0);
}

/// Fills a cache that is below 0. While the value is missing the cache stays so, and the answer is 0.
int CachedOnceFound(int& cache, const std::string& key) {
  if (cache < 0 && Text(key).empty()) return 0;
  if (cache < 0) cache = Integer(key);
  return cache;
}

}  // namespace

bool RemoteConfig::bUseRemoteConfig = true;

bool RemoteConfig::SetUpdateGuideInfo(std::string_view xmlString) {
  // Text ahead of the first "<", such as a byte order mark, is cut off before parsing.
  const std::size_t start = xmlString.find('<');
  if (start == std::string_view::npos) throw FormatError("the remote configuration is not XML");
  const auto root = XMLParser().Parse(xmlString.substr(start));
  // Leaves before anything is stored, so an earlier configuration and its flag stay in force.
  if (root->Children("Resources").empty()) return false;

  for (const auto& resources : root->Children("Resources")) {
    for (const auto& resource : resources->Children("Resource")) {
      std::map<std::string, std::string> attributes;
      for (const auto& [key, entry] : resource->entries) {
        // The entry "@Value" is kept as "Value", the name that `Text` asks for. Entries without
        // "@" are passed over.
        if (key.starts_with('@') && key != "@ID") attributes[key.substr(1)] = resource->Attribute(key.substr(1));
      }
      // Replaces the whole attribute map of the ID, so an attribute that only the earlier document
      // had is gone. A throw while the new map is being built leaves the earlier one as it was.
      mDictUpdaterGuide[resource->Attribute("ID")] = std::move(attributes);
    }
  }
  return bSettedChannelConfig = true;
}

bool RemoteConfig::SettedChannelConfig() { return bSettedChannelConfig; }

// An unknown ID, a missing attribute and an empty one all give the same empty text, so callers
// cannot tell them apart.
std::string RemoteConfig::GetUpdaterConfig(const std::string& strKey, const std::string& strName) {
  const auto resource = mDictUpdaterGuide.find(strKey);
  if (resource == mDictUpdaterGuide.end()) return "";
  const auto value = resource->second.find(strName);
  return value != resource->second.end() ? value->second : "";
}

bool RemoteConfig::BoolParse(std::string_view value, bool defaultValue) {
  return StringHelper::BoolParse(ToUtf16(value), defaultValue);
}

int RemoteConfig::IntParse(std::string_view value, int defaultValue) {
  return StringHelper::IntParse(ToUtf16(value), defaultValue);
}

bool RemoteConfig::OpenUpdate() { return Switch("OpenUpdate"); }
bool RemoteConfig::TetstOpenUpdate() { return Switch("TestOpenUpdate"); }
bool RemoteConfig::IsCrashReportDebugOpen() { return Switch("OpenCrashReportDebugMode"); }
std::string RemoteConfig::PayWebPath() { return Text("PayWebPath"); }
std::string RemoteConfig::GetBackServerAddress() { return Text("BackServerAddress"); }
std::string RemoteConfig::GetChargeServerAddress() { return Text("ChargeServerAddress"); }
int RemoteConfig::GetMaxDownloadCount() { return Integer("MaxDownloadCount"); }
int RemoteConfig::GetMaxLoadSceneObjectCount() { return Integer("MaxLoadSceneObjectCount"); }

std::uint64_t RemoteConfig::AssetBundleOffset() {
  if (const int masked = Integer("AssetBundleOffset"); massetBundleOffset == 0 && masked > 0) {
    // Undoes the masking of the configured number. The cast comes first so that the XOR is done in
    // 64 unsigned bits and the shift brings in zeros. A number of 0 or below never gets here, and
    // the next call looks again.
    massetBundleOffset =
        (static_cast<std::uint64_t>(masked) ^ format_keys::kRemoteOffsetMask) >> format_keys::kRemoteOffsetShift;
  }
  return massetBundleOffset;
}

// "FPSOpen" is a set of bits behind one shared cache: 2 gives false here and true in `IsWriteFps`,
// and 3 gives true in both.
bool RemoteConfig::IsDisplayFps() { return (CachedOnceFound(miDisplayFps, "FPSOpen") & 1) != 0; }
bool RemoteConfig::IsWriteFps() { return (CachedOnceFound(miDisplayFps, "FPSOpen") & 2) != 0; }
int RemoteConfig::GetLogLevel() { return CachedOnceFound(mLogLevel, "LogLevel"); }

const std::string& RemoteConfig::GetABCdnPath() {
  // An `AbsPath` of "cdn" and the version "1.2.3" give "cdn/v123". The "/v" keeps the result from
  // being empty, so the first one stays even if `AbsPath` was missing.
  if (mAbCdnPath.empty()) mAbCdnPath = Text("AbsPath") + "/v" + ReplaceAll(LaunchInfo::mstrPackageVersion, ".", "");
  return mAbCdnPath;
}

int RemoteConfig::GetMaxLoadCount() {
  // A missing value becomes 0, which is not below 0 and so ends the reading, where
  // `CachedOnceFound` would go on asking.
  if (miMaxLoadCount < 0) miMaxLoadCount = Integer("MaxLoadCount");
  return miMaxLoadCount;
}

const RemoteConfig::LoadLimits& RemoteConfig::GetLoadLimitCount() {
  if (mLoadLimitCountList) return *mLoadLimitCountList;
  LoadLimits& limits = mLoadLimitCountList.emplace();
  const std::string text = Text("LoadLimitCount");
  for (const std::string_view level : SplitAt(text.empty() ? kDefaultLoadLimits : text, ";")) {
    const auto pieces = SplitAt(level, ",");
    // A level with fewer than three pieces, such as "Low,30", is skipped, and pieces after the
    // third are ignored.
    if (pieces.size() < 3) continue;
    if (!limits.emplace(pieces[0], std::array{IntParse(pieces[1], 0), IntParse(pieces[2], 0)}).second) {
      throw ArgumentError("LoadLimitCount names the level " + std::string(pieces[0]) + " twice");
    }
  }
  return limits;
}

int RemoteConfig::GetMaxLoadBufferSize() {
  // The setting counts units of 1024 bytes: 4 gives 4096. Multiplying as a double keeps a large
  // setting from overflowing `int` in the product.
  if (miMaxLoadBufferSize < 0) miMaxLoadBufferSize = Truncate<int>(Integer("MaxLoadBufferSize") * 1024.0);
  return miMaxLoadBufferSize;
}

bool RemoteConfig::IsOpenGC() {
  if (mOpenGC < 0) mOpenGC = Integer("OpenGC");
  return mOpenGC > 0;
}

int RemoteConfig::GetHotUpdateJITFlags() {
  // Compares with `kUnread` itself, so negative flags other than -1 are kept as well.
  if (mHotUpdateJITFlags == kUnread) mHotUpdateJITFlags = Integer("JITFlags");
  return mHotUpdateJITFlags;
}

int RemoteConfig::GetServerMsgTimeout() {
  // The default stands in for a missing or empty text only; an unreadable one gives 0.
  if (mServerMsgTimeout == kUnread) mServerMsgTimeout = Integer("ServerMsgTimeout", 150000);
  return mServerMsgTimeout;
}

}  // namespace quar
