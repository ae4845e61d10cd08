/*
 * Runs the launcher's update against a local test site that misbehaves and checks what ends up in
 * storage, in the log and in the site's list of requests. The tests share one shape: prepare the
 * package, storage and published release, queue a bad answer, run until the expected failure is
 * logged, then run on and see how the launcher recovers or fails again. The order counts, because
 * a queued answer must be in place before the launcher asks. The last test calls the notice
 * download directly, without booting.
 */
#include <fmt/core.h>

#include "launcher/launch_info.h"
#include "launcher/main_coroutine.h"
#include "launcher/remote_config.h"
#include "launcher/utility.h"
#include "platform/text/number_text.h"
#include "tests/support/boot_chain.h"

// What a phone meets out there: servers that roll back, portals that answer in their place, and settings that point
// anywhere.
namespace quar::test {
namespace {

using example::WriteVersionList;

/// The remote configuration, with the two addresses that the update builds its requests from.
std::string Config(const std::string& backServer, const std::string& cdn) {
  // OpenUpdate is set to 1 so that the launcher goes on to the update, where these addresses are
  // used.
  return fmt::format(R"(<Resources><Resource ID="OpenUpdate" Value="1"/>)"
                     R"(<Resource ID="BackServerAddress" Value="{}"/><Resource ID="AbsPath" Value="{}"/></Resources>)",
                     backServer, cdn);
}

struct BadServer : BootChain {
  /// What the player would find in `directory` if it read the five-minute variants of `name` there.
  static void PlantEveryPeriod(const std::string& directory, const std::string& name, const std::string& content) {
    // The query becomes part of the file name, as in "LibVersion.xml?p=3", because a plain file
    // read would take the whole address as a name. An hour has 12 periods of five minutes, so
    // planting 0 to 11 makes the test independent of the time it runs.
    for (int period = 0; period < 12; ++period) WriteFile(directory + name + "?p=" + NumberText(period), content);
  }

  // Both releases use the same names and sizes, "a of A" and "a of B" being 6 bytes each, so only
  // the content tells the files apart.
  const std::vector<PackedFile> releaseA = {{"a.bin", BytesOf("a of A")}, {"d/b.bin", BytesOf("b of A")}};
  const std::vector<PackedFile> releaseB = {{"a.bin", BytesOf("a of B")}, {"d/b.bin", BytesOf("b of B")}};
};

/// Where the device holds release A: in storage, or as the package's built-in copy.
struct WithdrawnRelease : BadServer, testing::WithParamInterface<const char*> {};

TEST_P(WithdrawnRelease, ComesBackWholeAfterAFailedUpdate) {
  const std::string installed = Path(GetParam());
  for (const auto& [name, data] : releaseA) WriteFile(installed + name, data);
  WriteFile(installed + "LibVersion.xml", WriteVersionList(releaseA));
  Publish(releaseB);
  // The first file arrives and the second does not, which leaves storage with a file of B beside
  // what the device had of A. The assertion on a.bin below makes sure that this mixture really
  // came about.
  AnswerNext(OnSite("d/b.bin"), {Status(404)});
  RunUntilLogged("download failed,serverContent=");
  ASSERT_EQ(ReadText(Path("storage/a.bin")), "a of B");

  // The player quits, and the server goes back to A.
  MainCoroutine::Instance()->Owner()->Destroy();
  Engine::RunFrame(0);
  Publish(releaseA);
  EXPECT_TRUE(Reload());

  // GetABPath decides between storage and package, so this checks the file that the game would
  // load. The a.bin of B must not win, even where the package holds a good copy.
  for (const auto& [name, data] : releaseA) EXPECT_EQ(ReadText(LaunchInfo::GetABPath(name)), AsText(data)) << name;
  EXPECT_EQ(ReadText(Path("storage/LibVersion.xml")), WriteVersionList(releaseA));
}

// The names follow the order of the values: index 0 is storage.
INSTANTIATE_TEST_SUITE_P(, WithdrawnRelease, testing::Values("storage/", "package/assets/AssetBundle/"),
                         [](const auto& info) { return std::string(info.index == 0 ? "InStorage" : "InThePackage"); });

TEST_F(BadServer, ADiskThatCannotTakeTheListKeepsEveryOldFile) {
  for (const auto& [name, data] : releaseA) WriteFile(Path("storage/" + name), data);
  WriteFile(Path("storage/LibVersion.xml"), WriteVersionList(releaseA));
  Publish(releaseB);
  // The 6-byte files would fit into 10 bytes but the list does not, so it is saving the list that
  // fails.
  WithFileSizeLimit(10, [&] { RunUntilLogged("download failed,serverContent="); });

  EXPECT_EQ(CountLogged("E Cannot save the version list---->"), 1);
  // No file may be fetched before the new list is saved; otherwise the old list would describe
  // files that had already been replaced.
  EXPECT_THAT(Downloads(), IsEmpty());
  EXPECT_EQ(ReadText(Path("storage/a.bin")) + ReadText(Path("storage/LibVersion.xml")),
            "a of A" + WriteVersionList(releaseA));
  // The limit ended with the call above, so the next attempt can save the list and fetch both
  // files.
  Engine::RunFrame(2);
  RunToMain();
  EXPECT_THAT(Downloads(), ElementsAre("a.bin", "d/b.bin"));
  EXPECT_EQ(ReadText(Path("storage/LibVersion.xml")), WriteVersionList(releaseB));
}

struct PortalCase {
  const char* name;
  const char* body;
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes.
void PrintTo(const PortalCase& portal, std::ostream* out) { *out << portal.name; }

struct Portal : BadServer, testing::WithParamInterface<PortalCase> {};

TEST_P(Portal, IsFollowedByTheIpAddress) {
  const std::string portal = std::string("/portal") + kConfigPath;
  // Only the first of the two addresses leads to the portal. The second is the plain site, which
  // answers properly.
  example::WritePackage(Path("package"), site.Url() + "/portal", site.Url());
  Publish({});
  AnswerNext(portal, {Body(GetParam().body)});
  RunUntilLogged("E load remote config failed, url=" + site.Url() + portal);
  // Taking the requests also clears them, so the later check sees only those made after the
  // failure.
  EXPECT_THAT(site.TakeRequests(), ElementsAre(portal));
  Engine::RunFrame(2);
  RunToMain();
  EXPECT_THAT(site.TakeRequests(), ElementsAre(kConfigPath, kCustomInfoPath, OnSite("LibVersion.xml")));
}

// Each body arrives as an answer but holds no usable configuration. The last has a proper
// Resource, yet lacks the Resources element around it.
INSTANTIATE_TEST_SUITE_P(, Portal,
                         testing::Values(PortalCase{"LoginPage", "<html><body><form action='/login'/></body></html>"},
                                         PortalCase{"EmptyBody", ""},
                                         PortalCase{"NoContainer", R"(<Resource ID="OpenUpdate" Value="1"/>)"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AddressCase {
  const char* name;
  bool ofTheBackServer;  ///< Else of the download folder.
  const char* scheme;    ///< Put before a local directory.
};
void PrintTo(const AddressCase& address, std::ostream* out) { *out << address.name; }

struct NonWebAddress : BadServer, testing::WithParamInterface<AddressCase> {};

TEST_P(NonWebAddress, FailsItsStepAndReadsNothing) {
  const auto& [name, ofTheBackServer, scheme] = GetParam();
  const std::string local = Path("local");
  // The local directory holds all that either step would need, under the names it would ask for,
  // so a failure cannot come from a missing file.
  PlantEveryPeriod(local + "/", "com.tavo.pmrk_1.0.5.txt", example::WriteCustomInfo({}));
  PlantEveryPeriod(local + "/v105/001/", "LibVersion.xml", WriteVersionList(releaseA));
  for (const auto& [file, data] : releaseA) WriteFile(local + "/v105/001/" + file, data);
  Publish(releaseA);
  AnswerNext(kConfigPath, {Body(ofTheBackServer ? Config(scheme + local + "/", site.Url() + "/cdn")
                                                : Config(site.Url() + "/info/", scheme + local))});
  const std::string failure =
      ofTheBackServer ? "E load remote CustomInfoConfig failed, url=" : "E load remote LibVersion failed, url=";

  RunUntilLogged(failure);
  Engine::RunFrame(2);
  // The step is tried again and must fail the same way. The configuration is still requested only
  // once, as the requests below show: only the failed step repeats.
  RunUntilLogged(failure, 2);
  EXPECT_EQ(CountLogged(",error=not a web address"), 2);
  std::vector<std::string> asked = {kConfigPath, kCustomInfoPath};
  // With a bad back server the custom information is never requested from the site, so the last
  // path is taken off.
  if (ofTheBackServer) asked.pop_back();
  EXPECT_EQ(site.TakeRequests(), asked);
  EXPECT_THAT(StoredFiles(), IsEmpty());
}

// The upper-case "FILE:" without slashes checks that refusal does not hang on one spelling of the
// scheme.
INSTANTIATE_TEST_SUITE_P(, NonWebAddress,
                         testing::Values(AddressCase{"BackServerAsAPath", true, ""},
                                         AddressCase{"BackServerAsAFileUrl", true, "file://"},
                                         AddressCase{"DownloadsAsAPath", false, ""},
                                         AddressCase{"DownloadsAsAFileUrl", false, "FILE:"}),
                         [](const auto& info) { return std::string(info.param.name); });

using NoticeDownload = EngineTest;

TEST_F(NoticeDownload, FromANonWebAddressReadsNothing) {
  LaunchInfo::mstrPackageVersion = "1.0.5";
  const std::string local = Path("local/");
  BadServer::PlantEveryPeriod(local, "com.tavo.pmrk_1.0.5.txt", R"({"notices": [{"title": "t", "context": "c"}]})");
  RemoteConfig::SetUpdateGuideInfo(Config(local, ""));
  bool ended = false;
  Utility::GetNoticeData([&] { ended = true; });
  // The callback must run after a failed download too, or a caller waiting for it would hang.
  ASSERT_TRUE(RunUntil([&] { return ended; }));
  // The planted file holds one notice, so a count of 0 shows that it was not read.
  EXPECT_EQ(Utility::GetNoticeNum(), 0);
  EXPECT_EQ(CountLogged("W SendUrl error,url=" + local + "com.tavo.pmrk_1.0.5.txt?p="), 1);
  EXPECT_EQ(CountLogged("E [Login Process]download GetNoticeData url=" + local), 1);
}

}  // namespace
}  // namespace quar::test
