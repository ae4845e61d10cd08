#pragma once

#include <map>
#include <string>

#include "platform/engine/plain_assets.h"

namespace quar {

enum class EnumArea { None, Area_China, Area_Taiwan, Area_Europe, Area_Korea, Area_Japan, Area_SoutheastAsia };
enum class EnumVersion { None, Dev, Des, Qa, Out, Banshu, Tongzj, QdOrder };
enum class OsType { ios = 1, android, wp, pc, engineeditor };
enum class PID { Internal = 1, Wenqu62 = 9, Pmrk = 39, Sorvik = 40, Lumeda = 41, Karrow = 42 };

/// Where an update server can be reached. Both addresses end with the product's folder and a "/".
struct GameAddress {
  std::string strID;
  std::string strName;
  std::string strDomainAddress;
  std::string strIPAddress;
};

// Placeholders for native iOS code.
class WQ62NativeIOSCode {};
class NativeIOSTool {};

/// What this build is, what its package says, and where its files are: "outside" is the writable storage and "inside"
/// the package's read-only folder. The boot component fills it. Main thread only.
class LaunchInfo {
 public:
  static constexpr std::string_view MessageName = "MessageName";

  static EnumArea Area() { return EnumArea::Area_China; }
  static EnumVersion CurVersion() { return EnumVersion::Out; }
  static std::string GetVersion() { return "Out"; }
  static std::string GetArea() { return "_China"; }
  static std::string GetHttps() { return ""; }
  static PID GetCurrentPID() { return PID::Pmrk; }
  static OsType GetCurrentPlatform() { return OsType::android; }
  static bool IsIOSGenuine() { return false; }
  static bool IsChangeServerNamePackage() { return false; }
  static std::string s_strPlatformConfigName() { return "Config_Android"; }
  /// Decides an undecided `s_sbtGMPack` as no.
  static bool s_bGMPack();

  /// Adds launch texts from "key=value" lines that end in CR LF. The first value of a key stays.
  static void SetWordsInfo(std::string_view text);
  /// The key itself when there is no such text.
  static std::string GetUdpateLangage(const std::string& key);

  static const std::string& GetPackageVersion() { return mstrPackageVersion; }
  static void SetPackageVersion(std::string version) { mstrPackageVersion = std::move(version); }
  static int GetLocalNumberVersion() { return miLocalNumberVersion; }
  /// 0 for an empty text, and with a logged error for an unreadable one.
  static void SetLocalNumberVersion(std::string_view text);

  /// Adds the addresses of the "Login" resource; the first of an ID stays. The XML reader's errors reach the caller.
  static void SetUpdaterAddress(const Handle<TextAsset>& resource);
  /// Null when there is none. An address stays for as long as the process runs.
  static const GameAddress* GetGameAddress(const std::string& id);
  /// The one for this build's release kind and area.
  static const GameAddress* GetUpdaterAddress() { return GetGameAddress(GetVersion() + GetArea() + GetHttps()); }
  /// Empty without an updater address.
  static std::string GetResServerPath(bool domain);
  /// The URL of the remote configuration.
  static std::string GetPlatformConfig(bool domain);
  static std::string GetNoticePlatformConfig(const std::string& url);

  // Without a "/" at the end.
  static const std::string& OutsideABPath();
  static const std::string& InsideABPath();

  // `name` may begin with a "/" or not.
  static std::string OutsideGetPathSuffix(const std::string& name);
  static std::string InsideGetPathSuffix(const std::string& name);
  static std::string OutsideWebPathSuffix(const std::string& name) { return "file:///" + OutsideGetPathSuffix(name); }
  static std::string InsideWebPathSuffix(const std::string& name) { return InsideGetPathSuffix(name); }
  /// The outside file if there is one, else the inside one.
  static std::string GetABPath(const std::string& name);
  /// The same choice for a web request: a file URL for the outside file, a bare path for the inside one.
  static std::string GetLoadPath(const std::string& fileName);
  static std::string GetWebPath(const std::string& path);

  static std::string GetAppPackageName();
  /// From the Android side; "1.0.1", with a logged error, when that call fails.
  static std::string GetBuildId();
  static void ShowToast(const std::string& key);

  static std::string mstrPackageVersion;
  static std::int8_t s_sbtGMPack;  ///< 1 for a GM package, 0 for any other, -1 while undecided.
  static std::map<std::string, std::map<int, std::string>> m_loadTipsDict;  ///< Free for the game.

 private:
  static std::string GetVersionCode();

  static std::map<std::string, std::string> mWordsDict;
  static int miLocalNumberVersion;
  static std::map<std::string, GameAddress> mUpdaterAddress;
  static std::string mOutsideABPath;
  static std::string mInsideABPath;
};

}  // namespace quar
