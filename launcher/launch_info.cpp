#include "launcher/launch_info.h"

#include "core/game_log.h"
#include "launcher/utility.h"
#include "launcher/xml_parser.h"
#include "platform/base/console.h"
#include "platform/engine/android_bridge.h"
#include "platform/engine/engine.h"
#include "platform/system/file_system.h"
#include "platform/text/string_tools.h"
#include "text/string_helper.h"

namespace quar {
namespace {

/// The name of `GetCurrentPID()` in lower case.
constexpr const char* kProductFolder = "/pmrk/";

std::string WithLeadingSlash(const std::string& name) { return name.starts_with('/') ? name : "/" + name; }

std::string_view WithoutLeadingEquals(std::string_view text) {
  return text.substr(std::min(text.find_first_not_of('='), text.size()));
}

}  // namespace

std::string LaunchInfo::mstrPackageVersion;
std::int8_t LaunchInfo::s_sbtGMPack = -1;
std::map<std::string, std::map<int, std::string>> LaunchInfo::m_loadTipsDict;
std::map<std::string, std::string> LaunchInfo::mWordsDict;
int LaunchInfo::miLocalNumberVersion = 1;
std::map<std::string, GameAddress> LaunchInfo::mUpdaterAddress;
std::string LaunchInfo::mOutsideABPath;
std::string LaunchInfo::mInsideABPath;

bool LaunchInfo::s_bGMPack() {
  if (s_sbtGMPack == -1) s_sbtGMPack = 0;
  return s_sbtGMPack == 1;
}

void LaunchInfo::SetWordsInfo(std::string_view text) {
  for (std::string_view line : SplitAt(text, "\r\n")) {
    line = WithoutLeadingEquals(line);
    const std::string key(line.substr(0, line.find('=')));
    const std::string_view value = WithoutLeadingEquals(line.substr(key.size()));
    if (!value.empty() && !mWordsDict.try_emplace(key, ReplaceAll(value, "\\n", "\n")).second) {
      Console::Info("the key is echo in local file!!! please check the key = " + key);
    }
  }
}

std::string LaunchInfo::GetUdpateLangage(const std::string& key) {
  const auto entry = mWordsDict.find(key);
  return entry == mWordsDict.end() ? key : entry->second;
}

void LaunchInfo::SetLocalNumberVersion(std::string_view text) {
  miLocalNumberVersion = 0;
  try {
    if (!text.empty()) miLocalNumberVersion = Parse<int>(text);
  } catch (const Error&) {
    GameLog::LogError(CurrentError().Text());
  }
}

void LaunchInfo::SetUpdaterAddress(const Handle<TextAsset>& resource) {
  if (!IsAlive(resource)) return GameLog::LogError("not have UpdateAddress");
  const auto root = XMLParser().Parse(resource->Text());
  const XMLNodeList* const nodes = root->GetNodeList("Addresses>0>Address");
  if (nodes == nullptr) return GameLog::LogError("not find nooe");

  for (const auto& node : *nodes) {
    const auto text = [&](std::string_view key) { return node->GetValue(key).value_or(""); };
    const std::string id = node->Attribute("ID");
    mUpdaterAddress.insert(
        {id, {id, text("@Name"), text("@DomainAddr") + kProductFolder, text("@IPAddr") + kProductFolder}});
  }
}

const GameAddress* LaunchInfo::GetGameAddress(const std::string& id) {
  const auto entry = mUpdaterAddress.find(id);
  return entry == mUpdaterAddress.end() ? nullptr : &entry->second;
}

std::string LaunchInfo::GetResServerPath(bool domain) {
  const GameAddress* const address = GetUpdaterAddress();
  if (address == nullptr) return "";
  return domain ? address->strDomainAddress : address->strIPAddress;
}

std::string LaunchInfo::GetPlatformConfig(bool domain) {
  return GetResServerPath(domain) + (s_bGMPack() ? "Config_GM" : s_strPlatformConfigName()) + ".xml";
}

std::string LaunchInfo::GetNoticePlatformConfig(const std::string& url) {
  return url + "/" + Engine::Settings().applicationId + "_notice.txt";
}

const std::string& LaunchInfo::OutsideABPath() {
  if (mOutsideABPath.empty()) {
    mOutsideABPath = Engine::Settings().storagePath;
    GameLog::LogWarning("[AssetSystem] mOutsideABPath= " + mOutsideABPath);
  }
  return mOutsideABPath;
}

const std::string& LaunchInfo::InsideABPath() {
  if (mInsideABPath.empty()) {
    mInsideABPath = Engine::AssetPath() + "/AssetBundle";
    GameLog::LogWarning("[AssetSystem] mInsideABPath=" + mInsideABPath);
  }
  return mInsideABPath;
}

std::string LaunchInfo::OutsideGetPathSuffix(const std::string& name) {
  return OutsideABPath() + WithLeadingSlash(name);
}

std::string LaunchInfo::InsideGetPathSuffix(const std::string& name) {
  return ToUtf8(StringHelper::Combine(InsideABPath(), WithLeadingSlash(name)));
}

std::string LaunchInfo::GetABPath(const std::string& name) {
  const std::string outside = OutsideGetPathSuffix(name);
  return FileExists(outside) ? outside : InsideGetPathSuffix(name);
}

std::string LaunchInfo::GetLoadPath(const std::string& fileName) {
  const std::string outside = Engine::Settings().storagePath + "/" + fileName;
  return FileExists(outside) ? "file:///" + outside : Engine::AssetPath() + "/AssetBundle/" + fileName;
}

std::string LaunchInfo::GetWebPath(const std::string& path) { return ToUtf8(StringHelper::Combine(u"file:///", path)); }

std::string LaunchInfo::GetAppPackageName() {
  return Utility::IsMobile() ? Engine::Settings().applicationId : "com.tavo.pmrk";
}

std::string LaunchInfo::GetBuildId() { return GetVersionCode(); }

std::string LaunchInfo::GetVersionCode() {
  AndroidBridge& bridge = AndroidBridge::Current();
  const Value activity = bridge.CurrentActivity();
  try {
    return ToUtf8(
        bridge.CallStatic("com.tavo.orbitasdk62.utils.MobileSDKUtil", "getVersionCode", {activity}).ToString());
  } catch (...) {
    GameLog::LogError("===AndroidJavaBridge===CallStaticResult<T>==" + CurrentError().Text());
    return "1.0.1";
  }
}

void LaunchInfo::ShowToast(const std::string& key) {
  AndroidBridge& bridge = AndroidBridge::Current();
  bridge.Call(bridge.CurrentActivity(), "showToast", {GetUdpateLangage(key)});
}

}  // namespace quar
