#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace quar {

/// The switches, addresses and limits of the remote configuration. A value that is missing gives false, 0 or an empty
/// text unless said otherwise. Main thread only.
class RemoteConfig {
 public:
  using LoadLimits = std::map<std::string, std::array<int, 2>>;

  /// Adds the document's resources, replacing earlier ones of the same ID, and says whether it had a `Resources`
  /// element: a page without one, such as a Wi-Fi login page, is no configuration and changes nothing. A text without
  /// "<", one that the XML reader rejects and an attribute without a value all throw; the resources before the fault
  /// stay.
  static bool SetUpdateGuideInfo(std::string_view xmlString);
  /// Whether a document with a `Resources` element has been stored.
  static bool SettedChannelConfig();
  static std::string GetUpdaterConfig(const std::string& strKey, const std::string& strName);

  /// "true" or "false" in any case, or a number, of which only 1 is true.
  static bool BoolParse(std::string_view value, bool defaultValue);
  static int IntParse(std::string_view value, int defaultValue);

  // Read anew each time.
  static bool OpenUpdate();
  static bool IsOpenUpdate() { return OpenUpdate(); }
  static bool TetstOpenUpdate();
  static bool IsCrashReportDebugOpen();
  static std::string PayWebPath();
  static std::string GetBackServerAddress();
  static std::string GetChargeServerAddress();
  static int GetMaxDownloadCount();
  static int GetMaxLoadSceneObjectCount();

  // Kept from the first time that a value is found.
  static std::uint64_t AssetBundleOffset();
  static bool IsDisplayFps();
  static bool IsWriteFps();
  static int GetLogLevel();

  // Kept from the first call, even when that came before the document.
  /// The download folder of this package version.
  static const std::string& GetABCdnPath();
  static int GetMaxLoadCount();
  /// By quality level, with built-in defaults. A level that is named twice is an `ArgumentError`.
  static const LoadLimits& GetLoadLimitCount();
  /// In bytes.
  static int GetMaxLoadBufferSize();
  static bool IsOpenGC();
  static int GetHotUpdateJITFlags();
  /// 150000 when missing.
  static int GetServerMsgTimeout();

  static bool bUseRemoteConfig;  ///< Free for the game.
};

}  // namespace quar
