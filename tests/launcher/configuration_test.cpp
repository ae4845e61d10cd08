#include "example/formats/pack_writers.h"
#include "launcher/custom_info_config.h"
#include "launcher/launch_info.h"
#include "launcher/remote_config.h"
#include "launcher/utility.h"
#include "platform/engine/android_bridge.h"
#include "platform/engine/preferences.h"
#include "platform/system/format_keys.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

using testing::Pair;

struct Configuration : EngineTest {
  static void Remote(const std::map<std::string, std::string>& values) {
    std::string document = "junk<Resources>";
    for (const auto& [id, value] : values) document += "<Resource ID=\"" + id + "\" Value=\"" + value + "\"/>";
    RemoteConfig::SetUpdateGuideInfo(document + "</Resources>");
  }
  static std::string VersionFor(const std::string& json) {
    CustomInfoConfig::SetUpdateGuideInfo(json);
    return CustomInfoConfig::GetCurResVersion();
  }
  static void Addresses(const std::string& xml) {
    LaunchInfo::SetUpdaterAddress(std::make_shared<TextAsset>("Login", BytesOf(xml)));
  }
};

TEST_F(Configuration, LaunchTexts) {
  LaunchInfo::SetWordsInfo("a=b=c\r\n==d==e\\nf\r\n\r\n=x\r\ny=\r\na=2\r\n g = h\nk=1");
  for (const auto& [key, text] :
       {std::pair("a", "b=c"), {"d", "e\nf"}, {"x", "x"}, {"y", "y"}, {" g ", " h\nk=1"}, {"k", "k"}}) {
    EXPECT_EQ(LaunchInfo::GetUdpateLangage(key), text);
  }
  LaunchInfo::ShowToast("a");
  LaunchInfo::SetLocalNumberVersion("");
  LaunchInfo::SetLocalNumberVersion("x");
  EXPECT_EQ(LaunchInfo::GetLocalNumberVersion(), 0);
  EXPECT_THAT(Log(), ElementsAre("I the key is echo in local file!!! please check the key = a", "I toast: b=c",
                                 StartsWith("E FormatError")));
}

TEST_F(Configuration, UpdaterAddresses) {
  LaunchInfo::SetUpdaterAddress(nullptr);
  Addresses("<Addresses></Addresses>");
  EXPECT_THAT(Log(), ElementsAre("E not have UpdateAddress---->", "E not find nooe---->"));
  EXPECT_EQ(LaunchInfo::GetPlatformConfig(true), "Config_Android.xml");

  EXPECT_THROW(Addresses("<Addresses><Address ID='Out_China' DomainAddr='D'/><Address ID='Out_China' IPAddr='I'/>"
                         "<Address ID/>"),
               InvalidCastError);
  EXPECT_EQ(LaunchInfo::GetPlatformConfig(true), "D/pmrk/Config_Android.xml");
  LaunchInfo::s_sbtGMPack = 1;
  EXPECT_EQ(LaunchInfo::GetPlatformConfig(false), "/pmrk/Config_GM.xml");
}

TEST_F(Configuration, PathsPreferTheStorage) {
  EXPECT_EQ(LaunchInfo::GetABPath("/x/y"), Path("package/assets/AssetBundle/x/y"));
  EXPECT_EQ(LaunchInfo::GetLoadPath("x/y"), Path("package/assets/AssetBundle/x/y"));
  WriteFile(Path("storage/x/y"), "");
  EXPECT_EQ(LaunchInfo::GetABPath("x/y"), Path("storage/x/y"));
  EXPECT_EQ(LaunchInfo::GetLoadPath("x/y"), "file:///" + Path("storage/x/y"));
  EXPECT_EQ(LaunchInfo::GetAppPackageName(), "com.tavo.pmrk");
  EXPECT_EQ(Utility::sSceneAssetPath(), "/ss/");
}

TEST_F(Configuration, OnAndroid) {
  StartEngine(RunningPlatform::Android);
  EXPECT_EQ(LaunchInfo::GetAppPackageName(), "com.example.game");
  EXPECT_EQ(Utility::GetTitlePlatformName(), "Android");
  EXPECT_EQ(Utility::sSceneAssetPath(), "android/ss/");

  EXPECT_THROW(Utility::CheckInstalledPathFiles(), IoError);
  WriteFile(Path("package"), example::WriteZip({{"assets/", {}}, {"assets/UI/assets/A", {}}, {"classes.dex", {}}}));
  Utility::CheckInstalledPathFiles();
  EXPECT_THAT(Utility::InstallFilesMap, ElementsAre(Pair("classes.dex", true), Pair("ui/assets/a", true)));

  struct Broken : AndroidBridge {
    Value CurrentActivity() override { return 1; }
    Value CallStatic(const std::string&, const std::string&, const Args&) override { throw IoError("no class"); }
    Value Call(const Value&, const std::string&, const Args&) override { throw IoError("no method"); }
  };
  AndroidBridge::Install(std::make_unique<Broken>());
  EXPECT_EQ(LaunchInfo::GetBuildId(), "1.0.1");
  EXPECT_EQ(CountLogged("E ===AndroidJavaBridge===CallStaticResult<T>==IoError: no class"), 1);
  EXPECT_THROW(LaunchInfo::ShowToast("a"), IoError);
}

TEST_F(Configuration, RemoteValuesAreConverted) {
  RemoteConfig::SetUpdateGuideInfo("<Other/>");
  EXPECT_FALSE(RemoteConfig::SettedChannelConfig());
  for (const auto& [value, on] : {std::pair(" TRUE ", true), {" 1", true}, {"2", false}, {"yes", false}, {"", false}}) {
    Remote({{"OpenUpdate", value}});
    EXPECT_EQ(RemoteConfig::IsOpenUpdate(), on) << value;
  }

  LaunchInfo::SetPackageVersion("1.0.5");
  Remote({{"AbsPath", "X"},
          {"FPSOpen", "2"},
          {"MaxLoadBufferSize", "512"},
          {"LoadLimitCount", "A,1;;B,2,x,4"},
          {"AssetBundleOffset", "65"},
          {"ServerMsgTimeout", "soon"},
          {"OpenGC", "3"}});
  EXPECT_EQ(RemoteConfig::GetABCdnPath(), "X/v105");
  EXPECT_TRUE(RemoteConfig::IsWriteFps() && !RemoteConfig::IsDisplayFps() && RemoteConfig::IsOpenGC());
  EXPECT_EQ(RemoteConfig::GetMaxLoadBufferSize(), 524288);
  EXPECT_THAT(RemoteConfig::GetLoadLimitCount(), ElementsAre(Pair("B", ElementsAre(2, 0))));
  EXPECT_EQ(RemoteConfig::AssetBundleOffset(), 11U);
  EXPECT_EQ(RemoteConfig::GetServerMsgTimeout(), 0);
  EXPECT_EQ(RemoteConfig::GetUpdaterConfig("AbsPath", "ID"), "");
}

TEST_F(Configuration, SomeRemoteGettersKeepTheirDefaultAndOthersLookAgain) {
  const auto read = [] {
    return std::vector<std::int64_t>{
        RemoteConfig::GetServerMsgTimeout(),  RemoteConfig::GetMaxLoadCount(),
        RemoteConfig::GetHotUpdateJITFlags(), std::ssize(RemoteConfig::GetLoadLimitCount()),
        RemoteConfig::GetLogLevel(),          RemoteConfig::IsDisplayFps(),
        RemoteConfig::GetMaxDownloadCount()};
  };
  const auto setAll = [](const char* value) {
    for (const char* key : {"ServerMsgTimeout", "MaxLoadCount", "JITFlags", "LoadLimitCount", "LogLevel", "FPSOpen",
                            "MaxDownloadCount"}) {
      Remote({{key, value}});
    }
  };
  EXPECT_THAT(read(), ElementsAre(150000, 0, 0, 7, 0, 0, 0));
  setAll("3");
  EXPECT_THAT(read(), ElementsAre(150000, 0, 0, 7, 3, 1, 3));
  setAll("4");
  EXPECT_THAT(read(), ElementsAre(150000, 0, 0, 7, 3, 1, 4));
}

TEST_F(Configuration, AResourceReplacesTheOneBeforeItWholeAndAFaultKeepsWhatCameBefore) {
  RemoteConfig::SetUpdateGuideInfo(R"(<Resources><Resource ID="k" Value="1" Extra="e"/><Resource ID="k" Value="2"/>)");
  EXPECT_EQ(RemoteConfig::GetUpdaterConfig("k", "Value") + RemoteConfig::GetUpdaterConfig("k", "Extra"), "2");
  EXPECT_THROW(RemoteConfig::SetUpdateGuideInfo(R"(<Resources><Resource ID="k" Value="3"/><Resource ID="m" Value/>)"),
               InvalidCastError);
  EXPECT_EQ(RemoteConfig::GetUpdaterConfig("k", "Value") + RemoteConfig::GetUpdaterConfig("m", "Value"), "3");
}

TEST_F(Configuration, TheBundleOffsetIsLookedUpUntilItIsFoundWhileOtherCachesKeepTheirDefault) {
  LaunchInfo::SetPackageVersion("1.0.5");
  const auto cached = [] {
    return std::tuple(RemoteConfig::GetABCdnPath(), RemoteConfig::IsOpenGC(), RemoteConfig::GetMaxLoadBufferSize());
  };
  EXPECT_EQ(cached(), std::tuple("/v105", false, 0));
  EXPECT_EQ(RemoteConfig::AssetBundleOffset(), 0U);
  const std::string unmasksToZero = NumberText(format_keys::kRemoteOffsetMask);
  for (const auto& [value, offset] :
       {std::pair<std::string, unsigned>("-5", 0), {unmasksToZero, 0}, {"65", 11}, {"66", 11}}) {
    Remote({{"AssetBundleOffset", value}, {"AbsPath", "X"}, {"OpenGC", "1"}, {"MaxLoadBufferSize", "1"}});
    EXPECT_EQ(RemoteConfig::AssetBundleOffset(), offset) << value;
  }
  EXPECT_EQ(cached(), std::tuple("/v105", false, 0));
}

TEST_F(Configuration, AStoredServerTypeCountsOnlyWhileTheDocumentListsIt) {
  Preferences::SetInt("LocalServerType", 5);
  EXPECT_EQ(VersionFor(R"({"pram1": "1;;2.0.1,2.0.2"})"), "2.0.2");
  EXPECT_EQ(CustomInfoConfig::GetSelectedServerType(), 1);
  EXPECT_FALSE(CustomInfoConfig::HasSelectedServerTypeLocalCache());
  EXPECT_EQ(Preferences::GetInt("LocalServerType"), 5);
}

TEST_F(Configuration, TheResourceVersionFollowsReviewThenGrayThenServerType) {
  const std::string common = R"("versionNow": "now", "versionReview": "rev", "pram1": " 0;0,r1;000,o1,o2", "x": [])";
  const std::string official = "{" + common + "}";
  const auto review = [&](int sysType, const std::string& buildId) {
    return "{" + common + R"(, "approve": 1, "sysType": )" + NumberText(sysType) + R"(, "buildId": ")" + buildId +
           "\"}";
  };
  EXPECT_EQ(VersionFor(official), "now");
  EXPECT_EQ(VersionFor(review(2, "1.0.1")), "rev");

  CustomInfoConfig::SetSelectedServerType(7);
  EXPECT_FALSE(CustomInfoConfig::HasSelectedServerTypeLocalCache());
  CustomInfoConfig::SetSelectedServerType(1);
  StartEngine();
  Preferences::SetInt("IsGrayServer_1", 1);
  EXPECT_EQ(VersionFor(official), "o1");
  Preferences::SetString("GrayServerResVersion_1", "gray");
  EXPECT_EQ(VersionFor(review(1, "1.0.1")), "gray");
  EXPECT_EQ(VersionFor(review(2, "9")), "gray");
  EXPECT_EQ(VersionFor(review(2, "1.0.1")), "r1");
  EXPECT_EQ(Log().back(),
            "W [LibUpdater]customInfoConfig,curResversion=r1,officialResVersiono1,isGrayServer=True,serverType=1---->");

  EXPECT_EQ(CustomInfoConfig::GetResVersionFromCustomJson(R"({"pram1": "0;;only"})"), "only");
  EXPECT_THAT(CustomInfoConfig::GetCopyRightResVersionMapper(), ElementsAre(Pair(0, "")));
}

TEST_F(Configuration, MalformedUtf8InACustomDocumentReadsAsReplacementCharacters) {
  EXPECT_EQ(VersionFor("{\"versionNow\": \"a\xF5\xBB\xA4"
                       "b\xED\xA0\x80\", \"pram1\": \"0\"}"),
            "a\uFFFD\uFFFD\uFFFDb\uFFFD\uFFFD\uFFFD");
}

TEST_F(Configuration, ABadCustomDocumentStillGivesAVersion) {
  for (const std::string& json :
       {std::string("<html>"), std::string(R"({"approve": 4294967297})"), std::string(R"({"notices": [{"title": 1}]})"),
        std::string(200000, '[') + std::string(200000, ']')}) {
    EXPECT_EQ(VersionFor(json), "000");
  }
  EXPECT_EQ(VersionFor(R"({"pram1": "1;;2.0.1,2.0.2"})"), "2.0.2");
  EXPECT_EQ(VersionFor(R"({"versionNow": "now", "pram1": "3;r0"})"), "now");
  EXPECT_EQ(CustomInfoConfig::GetDefaultServerShowType(), 3);
  EXPECT_EQ(CustomInfoConfig::GetSelectedServerType(), 1);
  EXPECT_THAT(CustomInfoConfig::GetCopyRightResVersionMapper(), ElementsAre(Pair(0, "r0")));
  EXPECT_THAT(CustomInfoConfig::GetOfficialResVersionMapper(), IsEmpty());
  EXPECT_EQ(CountLogged("E [LibUpdater]CustomInfoConfig error,content="), 5);
}

}  // namespace
}  // namespace quar::test
