#include "example/formats/release_writer.h"

#include <fstream>

#include <fmt/core.h>

#include "assets/asset_bundle_encrypt.h"
#include "example/formats/bundle_writer.h"
#include "launcher/assets_loader.h"
#include "launcher/new_core_loader.h"
#include "launcher/version_list.h"
#include "platform/system/file_system.h"

namespace quar::example {
namespace {

void Save(const std::string& path, std::string_view content) {
  CreateDirectories(DirectoryOf(path));
  if (!(std::ofstream(path, std::ios::binary) << content << std::flush)) throw IoError("cannot write " + path);
}

}  // namespace

void WritePackage(const std::string& directory, const std::string& domainUrl, const std::string& ipUrl) {
  const std::string config = directory + "/resources/Local/Config/";
  Save(config + "InitString",
       "LoadingTips001=Checking for updates\r\n"
       "CustomInfoError=Cannot download \r\n"
       "LocalWriteError=Cannot save the version list\r\n");
  Save(config + "Version", "1.0.5|12");
  Save(config + "Login",
       fmt::format(R"(<Addresses><Address ID="Out_China" Name="Example" DomainAddr="{}" IPAddr="{}"/>)"
                   "</Addresses>",
                   domainUrl, ipUrl));

  const auto saveBundle = [&](const std::string& name, const BundleAsset& asset) {
    Save(directory + "/assets/AssetBundle/" + name,
         AsText(WriteBundle({asset}, AssetBundleEncrypt::GetDecryptOffset())));
  };
  using enum AssetBundle::Kind;
  saveBundle("shader.pack3d", {Shader, "Sprites", "a shader"});
  saveBundle("font.pack3d", {Font, "Body", "a font"});
  saveBundle("resourcesab/local/scenes/main.pack3d", {Scene, "Main", "Game:ExampleGame"});
  for (const AssetsLoader loader; const std::string& name : loader.NecessaryName) {
    saveBundle(name, {Picture, "picture", WritePicture("RGB")});
  }
}

std::string WriteVersionList(const std::vector<PackedFile>& files) {
  std::vector<LibVersionData> list;
  list.reserve(files.size());
  for (const auto& [name, data] : files) list.push_back({name, name, NewCoreLoader::GetMd5(data)});
  return VersionListText(list);
}

std::string WriteRemoteConfig(const SiteSettings& settings) {
  return fmt::format(R"(<Resources>
  <Resource ID="OpenUpdate" Value="{0}"/>
  <Resource ID="BackServerAddress" Value="{1}/info/"/>
  <Resource ID="AbsPath" Value="{1}/cdn"/>
  <Resource ID="GameServer" Host="127.0.0.1" Port="{2}"/>
</Resources>
)",
                     settings.openUpdate, settings.url, settings.gameServerPort);
}

std::string WriteCustomInfo(const SiteSettings& settings) {
  return fmt::format(R"({{"pram1": "{};0;001,001"}})", settings.serverType);
}

void WriteSite(const std::string& directory, const SiteSettings& settings, const std::vector<PackedFile>& files) {
  Save(directory + kConfigPath, WriteRemoteConfig(settings));
  Save(directory + kCustomInfoPath, WriteCustomInfo(settings));
  for (const auto& [name, data] : files) Save(directory + kDownloadFolder + name, AsText(data));
  Save(directory + kDownloadFolder + "LibVersion.xml", WriteVersionList(files));
}

}  // namespace quar::example
