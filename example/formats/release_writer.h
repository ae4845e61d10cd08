#pragma once

#include <string>
#include <vector>

#include "example/formats/pack_writers.h"

// What a publisher makes: the package that players install, and the site that updates it.
namespace quar::example {

// Paths on the site.
inline constexpr const char* kConfigPath = "/pmrk/Config_Android.xml";
inline constexpr const char* kCustomInfoPath = "/info/com.tavo.pmrk_1.0.5.txt";
inline constexpr const char* kDownloadFolder = "/cdn/v105/001/";

/// Writes the launch texts, the boot bundles, and a scene "Main" that holds one `ExampleGame`.
void WritePackage(const std::string& directory, const std::string& domainUrl, const std::string& ipUrl);

/// The text of "LibVersion.xml".
std::string WriteVersionList(const std::vector<PackedFile>& files);

struct SiteSettings {
  std::string url;  ///< Where the site will be served.
  bool openUpdate = true;
  int serverType = 0;      ///< 0 or 1.
  int gameServerPort = 0;  ///< On loopback.
};

/// The text of "Config_Android.xml".
std::string WriteRemoteConfig(const SiteSettings& settings);

/// The text of the custom information.
std::string WriteCustomInfo(const SiteSettings& settings);

/// Writes the remote configuration, the custom information, the version list and the files.
void WriteSite(const std::string& directory, const SiteSettings& settings, const std::vector<PackedFile>& files);

}  // namespace quar::example
