#include <filesystem>

#include <glm/gtc/quaternion.hpp>

#include "core/singleton.h"
#include "launcher/game_pre_update.h"
#include "platform/engine/device.h"
#include "platform/system/clock.h"
#include "tests/support/boot_chain.h"

namespace quar::test {
namespace {

using example::WithGroupScramble;
using example::WriteVersionList;
using example::WriteZipPack;

struct ExampleGame : Script {
  void OnCreate() override { ++s_made; }
  static inline int s_made = 0;
};

struct Boot : BootChain {
  Boot() { Scenes::RegisterComponent<ExampleGame>(); }

  /// And the game's component begins there once.
  static void RunToMain() {
    BootChain::RunToMain();
    for (int frame = 0; frame < 3; ++frame) Engine::RunFrame(1);
    EXPECT_EQ(ExampleGame::s_made, 1);
  }

  void Install(const std::vector<PackedFile>& installed) const {
    for (const auto& [name, data] : installed) WriteFile(Path("storage/" + name), data);
    WriteFile(Path("storage/LibVersion.xml"), WriteVersionList(installed));
  }
  std::string Stored(const std::string& name) const { return ReadText(Path("storage/" + name)); }

  const std::vector<int>& loadedModules = Singleton<std::vector<int>>::Instance();
  const std::vector<PackedFile> oldFiles = {{"a", BytesOf("old a")}, {"b", BytesOf("old b")}};
  const std::vector<PackedFile> newFiles = {{"a", BytesOf("new a")}, {"b", Bytes(100000, 'b')}};
};

TEST_F(Boot, AFirstInstallDownloadsEverythingAndRunsTheCode) {
  const std::vector<PackedFile> files = {{"ui/中 文.bin", BytesOf("x")},
                                         {"gcode.pak", WriteZipPack({{"0099", BytesOf("metadata")},
                                                                     {"1", {}},
                                                                     {"abc", {}},
                                                                     {"100", TestModule(2)},
                                                                     {"101", BytesOf("no module")},
                                                                     {"102", TestModule(1)}})}};
  Publish(files);
  Engine::RunFrame(0);
  EXPECT_EQ(Scenes::FindComponent<UiText>()->text, "Checking for updates");
  EXPECT_TRUE(Scenes::FindObject("Background") && !Scenes::FindObject("Splash") && !Screen::allowPortrait);
  RunToMain();

  EXPECT_THAT(site.TakeRequests(), ElementsAre(kConfigPath, kCustomInfoPath, OnSite("LibVersion.xml"),
                                               OnSite("ui/中 文.bin"), OnSite("gcode.pak")));
  EXPECT_THAT(StoredFiles(), ElementsAre("LibVersion.xml", "gcode.pak", "ui/中 文.bin"));
  EXPECT_EQ(Stored("LibVersion.xml"), WriteVersionList(files));
  EXPECT_THAT(loadedModules, ElementsAre(2, 1));
  EXPECT_THAT(CodeRuntime::Metadata(), ElementsAre(BytesOf("metadata")));
  EXPECT_TRUE(AssetsLoader::m_dicFont.contains("Body") && AssetsLoader::m_dicShaders.contains("Sprites"));
  EXPECT_THAT(AssetsLoader::m_preLoadBundleDic,
              testing::AllOf(SizeIs(12), testing::Each(testing::Pair(testing::_, testing::NotNull()))));
  for (const char* line :
       {"W PackageVersion=1.0.5LocalNumberVersion=12---->", "E loadMetadata 1, error = BadImage",
        "E Exception abc, error = ", "E Exception 101, error = ", "W [LibUpdater] complete lib update."}) {
    EXPECT_EQ(CountLogged(line), 1) << line;
  }
  EXPECT_EQ(CountLogged("not load gcode.pak"), 0);
}

TEST_F(Boot, OnlyChangedFilesAreDownloaded) {
  WriteFile(Path("package/assets/AssetBundle/LibVersion.xml"), WriteVersionList(oldFiles));
  Publish(oldFiles);
  RunToMain();
  EXPECT_THAT(Downloads(), IsEmpty());
  EXPECT_THAT(StoredFiles(), IsEmpty());

  Publish({oldFiles[0], oldFiles[1], {"LuaScripts.bytes", BytesOf("lua")}});
  EXPECT_FALSE(Reload());
  EXPECT_THAT(Downloads(), ElementsAre("LuaScripts.bytes"));

  Publish({newFiles[0], oldFiles[1]});
  EXPECT_TRUE(Reload());
  EXPECT_THAT(Downloads(), ElementsAre("a"));
  EXPECT_THAT(StoredFiles(), ElementsAre("LibVersion.xml", "LuaScripts.bytes", "a"));
  EXPECT_EQ(CountLogged("Remote load config file"), 1);
}

TEST_F(Boot, WithTheUpdateOffTheStoredPackIsUnscrambledAndRun) {
  EXPECT_EQ(WithGroupScramble(Bytes(13)), Hex("31 6B 12 B3 9E 27 C5 58 00  31 6B 12 B3"));
  WriteFile(Path("storage/gcode.pak"), WithGroupScramble(WriteZipPack({{"100", TestModule(1)}})));
  Publish(newFiles, false);
  RunToMain();
  EXPECT_THAT(site.TakeRequests(), ElementsAre(kConfigPath, kCustomInfoPath));
  EXPECT_THAT(loadedModules, ElementsAre(1));
}

TEST_F(Boot, AServerTypeAboveZeroAlsoUnscramblesThePack) {
  Publish({{"gcode.pak", WithGroupScramble(WriteZipPack({{"100", TestModule(1)}}))}}, true, 1);
  RunToMain();
  EXPECT_THAT(loadedModules, ElementsAre(1));
}

TEST_F(Boot, TheDomainIsTriedOnceAndThenTheIpAddressEveryTwoSeconds) {
  example::WritePackage(Path("package"), site.Url() + "/down", site.Url());
  Publish({});
  AnswerNext(kConfigPath, {Body("no markup"), Body("<Resources><Resource ID=\"a\" bare/>")});
  RunUntilLogged("SendUrl error");
  Engine::RunFrame(1.75);
  EXPECT_EQ(CountLogged("Remote load config file"), 1);
  Engine::RunFrame(0.25);
  EXPECT_EQ(CountLogged("Remote load config file"), 2);
  RunToMain();
  EXPECT_THAT(site.TakeRequests(), ElementsAre(std::string("/down") + kConfigPath, kConfigPath, kConfigPath,
                                               kConfigPath, kCustomInfoPath, OnSite("LibVersion.xml")));
  EXPECT_EQ(CountLogged("E load remote config failed"), 2);
}

TEST_F(Boot, BadDocumentsAreFetchedAgainAndABadLocalListIsIgnored) {
  const std::string repeated = WriteVersionList({oldFiles[0], oldFiles[0]});
  WriteFile(Path("storage/LibVersion.xml"), repeated);
  Publish(oldFiles);
  AnswerNext(kCustomInfoPath, {Status(500)});
  AnswerNext(OnSite("LibVersion.xml"), {Status(404)});
  RunToMain();
  EXPECT_THAT(Downloads(), ElementsAre("a", "b"));
  EXPECT_EQ(CountLogged("E load remote CustomInfoConfig failed"), 1);
  EXPECT_EQ(CountLogged("E load remote LibVersion failed"), 1);
  EXPECT_EQ(CountLogged("E load local libVersion failed 2"), 2);

  Publish(newFiles);
  AnswerNext(OnSite("LibVersion.xml"), {Body(""), Body("down for maintenance"), Body("<html/>")});
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Reload());
  EXPECT_EQ(Stored("LibVersion.xml"), WriteVersionList(oldFiles));
}

TEST_F(Boot, AFailedDownloadKeepsTheOldFileAndRepeatsTheWholePass) {
  Install(oldFiles);
  Publish(newFiles);
  const Answer cutShort = [](httplib::Response& response) {
    response.set_content_provider(100, "text/plain", [](std::size_t, std::size_t, httplib::DataSink& sink) {
      sink.write("b", 1);
      return false;
    });
  };
  AnswerNext(OnSite("b"), {Status(404), cutShort, Body("another digest")});
  for (int pass = 1; pass <= 3; ++pass) {
    RunUntilLogged("download failed,serverContent=", pass);
    EXPECT_EQ(Stored("a") + Stored("b") + Stored("LibVersion.xml"), "new aold b" + WriteVersionList({}));
    Engine::RunFrame(2);
  }
  RunToMain();
  EXPECT_THAT(Downloads(), ElementsAre("a", "b", "a", "b", "a", "b", "a", "b"));
  EXPECT_EQ(Stored("LibVersion.xml"), WriteVersionList(newFiles));
  EXPECT_EQ(CountLogged("E Cannot download " + site.Url() + OnSite("b")), 2);
  EXPECT_EQ(CountLogged("md5 is not match"), 1);
}

TEST_F(Boot, AFullDiskLeavesTheOldFileUntilThereIsRoom) {
  Install(oldFiles);
  Publish(newFiles);
  WithFileSizeLimit(50000, [&] { RunUntilLogged(",exception=IoError"); });

  EXPECT_THAT(StoredFiles(), ElementsAre("LibVersion.xml", "a", "b"));
  EXPECT_EQ(Stored("b"), "old b");
  RunToMain();
  EXPECT_EQ(Stored("b").size(), 100000U);
}

TEST_F(Boot, AListThatCannotBeSavedLetsTheNextUpdateFetchItsFilesAgain) {
  Install(oldFiles);
  const std::vector<PackedFile> small = {{"a", BytesOf("1")}, {"b", BytesOf("2")}};
  Publish(small);
  const std::size_t listSize = WriteVersionList(small).size();
  WithFileSizeLimit(listSize - 1, [&] { RunToMain(); });

  EXPECT_EQ(CountLogged("E Cannot save the version list---->"), 1);
  EXPECT_EQ(Stored("a") + Stored("b") + Stored("LibVersion.xml"), "12" + WriteVersionList({}));
  EXPECT_THAT(StoredFiles(), SizeIs(3));
  EXPECT_TRUE(Reload());
  EXPECT_THAT(Downloads(), ElementsAre("a", "b", "a", "b"));
  EXPECT_EQ(Stored("LibVersion.xml"), WriteVersionList(small));
}

TEST_F(Boot, AReshapedReleaseTakesThePlaceOfWhatStandsInItsWayInStorageOnly) {
  WriteFile(Path("outside/kept"), "outside");
  Install({{"x", BytesOf("x, a file")}, {"d/y", BytesOf("y in d")}, {"d/e/z", BytesOf("z in d/e")}});
  std::filesystem::create_directory_symlink(Path("outside"), Path("storage/l"));
  const std::vector<PackedFile> reshaped = {
      {"x/w", BytesOf("w in x")}, {"d", BytesOf("d, a file")}, {"l/kept", BytesOf("inside")}};
  Publish(reshaped);
  RunToMain();
  EXPECT_TRUE(WaitUntil([&] { return StoredFiles().size() == 4; })) << "what stood in the way goes soon";
  EXPECT_THAT(StoredFiles(), ElementsAre("LibVersion.xml", "d", "l/kept", "x/w"));
  EXPECT_EQ(Stored("x/w") + "|" + Stored("d") + "|" + Stored("l/kept"), "w in x|d, a file|inside");
  EXPECT_EQ(Stored("LibVersion.xml"), WriteVersionList(reshaped));
  EXPECT_EQ(ReadText(Path("outside/kept")), "outside") << "a link in storage is replaced, not followed";
}

/// A remote list that no update could follow to its end, and what the error line says of it.
struct UnfollowableList {
  const char* name;
  std::vector<PackedFile> listed;
  const char* error;
};
void PrintTo(const UnfollowableList& list, std::ostream* out) { *out << list.name; }

struct RefusedList : Boot, testing::WithParamInterface<UnfollowableList> {};

TEST_P(RefusedList, IsNeitherFollowedNorFetchedAgain) {
  WriteFile(Path("victim"), "safe");
  Install(oldFiles);
  Publish(oldFiles);
  AnswerNext(OnSite("LibVersion.xml"), {Body(WriteVersionList(GetParam().listed))});
  RunToMain();
  EXPECT_THAT(site.TakeRequests(), ElementsAre(kConfigPath, kCustomInfoPath, OnSite("LibVersion.xml")));
  EXPECT_EQ(CountLogged("E load remote LibVersion failed, url=" + site.Url() + OnSite("LibVersion.xml")), 1);
  EXPECT_EQ(CountLogged(std::string(",error=ArgumentError: the version list names ") + GetParam().error + "---->"), 1);
  EXPECT_THAT(StoredFiles(), ElementsAre("LibVersion.xml", "a", "b"));
  EXPECT_EQ(Stored("LibVersion.xml"), WriteVersionList(oldFiles));
  EXPECT_EQ(ReadText(Path("victim")), "safe");
}

INSTANTIATE_TEST_SUITE_P(
    , RefusedList,
    testing::Values(
        UnfollowableList{
            "OneFileTwice", {{"x.bin", BytesOf("1")}, {"./x.bin", BytesOf("2")}}, "both x.bin and ./x.bin"},
        UnfollowableList{"ARepeatedId", {{"a", BytesOf("1")}, {"a", BytesOf("2")}}, "a twice"},
        UnfollowableList{
            "AStepBack", {{"a", BytesOf("1")}, {"c//../a", BytesOf("2")}}, "\"c//../a\", no file of the storage"},
        UnfollowableList{"AFileAsAFolder", {{"x", BytesOf("1")}, {"x/y", BytesOf("2")}}, "both x and x/y"},
        UnfollowableList{"AFolderAsAFile", {{"d/e/y", BytesOf("1")}, {"d//e", BytesOf("2")}}, "both d/e/y and d//e"},
        UnfollowableList{
            "TheVictim", {{"x\\..\\..\\victim", BytesOf("1")}}, "\"x\\..\\..\\victim\", no file of the storage"},
        UnfollowableList{"AnAbsolutePath", {{"/victim", BytesOf("1")}}, "\"/victim\", no file of the storage"},
        UnfollowableList{"OneFileInTwoCases",
                         {{"Ui/X.bin", BytesOf("1")}, {"ui/x.BIN", BytesOf("2")}},
                         "both Ui/X.bin and ui/x.BIN"},
        UnfollowableList{"AFolderInAnotherCase", {{"D/y", BytesOf("1")}, {"d", BytesOf("2")}}, "both D/y and d"},
        // The next start's clean-up would take the file, and the list would name a digest that it lacks.
        UnfollowableList{"AnUnfinishedFilesName",
                         {{"d/.quar-unfinished-0a1b2c3d-7", BytesOf("1")}},
                         "\"d/.quar-unfinished-0a1b2c3d-7\", no file of the storage"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Boot, TheScreenTurnsItsIconRunsTimersAndCancels) {
  Engine::RunFrame(0);
  int fired = 0;
  Scenes::FindComponent<GamePreUpdate>()->FrameTimer(0.4F, [&] { ++fired; });
  for (int frame = 0; frame < 5; ++frame) Engine::RunFrame(0.1);
  EXPECT_NEAR(glm::degrees(glm::roll(Scenes::FindObject("LoadingIcon")->Node()->localRotation)), -60, 0.01);
  EXPECT_EQ(fired, 1);

  Scenes::FindObject("Cancel")->GetComponent<UiButton>()->clicked();
  Engine::RunFrame(0);
  EXPECT_TRUE(Engine::HasQuit());
}

TEST_F(Boot, AnUpdateThatOutlivesTheBootComponentDoesNotTouchIt) {
  Publish(oldFiles);
  Engine::RunFrame(0);
  const auto held = Scenes::FindComponent<GamePreUpdate>();
  held->Destroy();
  RunUntilLogged("complete lib update");
  EXPECT_EQ(CountLogged("[gcode.pak]LoadPath:"), 0);
}

TEST_F(Boot, StartsWithoutALogFile) {
  WriteFile(Path("storage/Logs"), "not a folder");
  Publish({});
  RunToMain();
}

struct PackCase {
  const char* name;
  std::optional<int> storedCount;  ///< None for no pack at all.
  std::size_t bytesLost;
  int complaints;
};
void PrintTo(const PackCase& pack, std::ostream* out) { *out << pack.name; }

struct BootWithPack : Boot, testing::WithParamInterface<PackCase> {};

TEST_P(BootWithPack, ReachesMainExactlyOnce) {
  const auto& [name, storedCount, bytesLost, complaints] = GetParam();
  Bytes pack = WriteZipPack({{"1", Bytes(1)}, {"2", Bytes(1)}, {"3", Bytes(1)}}, storedCount);
  pack.resize(pack.size() - bytesLost);
  if (storedCount) WriteFile(Path("package/assets/AssetBundle/gcode.pak"), pack);
  Publish({});
  RunToMain();
  EXPECT_EQ(CountLogged("E not load gcode.pak---->"), complaints);
  EXPECT_EQ(CountLogged("already"), 0);
}

INSTANTIATE_TEST_SUITE_P(, BootWithPack,
                         testing::Values(PackCase{"Missing", std::nullopt, 0, 1}, PackCase{"Damaged", 3, 40, 1},
                                         PackCase{"CountTooHigh", 4, 0, 1}, PackCase{"CountTooLow", 0, 0, 0}));

}  // namespace
}  // namespace quar::test
