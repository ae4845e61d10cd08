#include "assets/asset_bundle_encrypt.h"
#include "example/formats/bundle_writer.h"
#include "launcher/assets_loader.h"
#include "launcher/custom_info_config.h"
#include "launcher/launch_info.h"
#include "launcher/main_coroutine.h"
#include "launcher/persistent_host.h"
#include "launcher/remote_config.h"
#include "launcher/utility.h"
#include "launcher/www_loader.h"
#include "platform/engine/scenes.h"
#include "platform/system/file_system.h"
#include "platform/text/number_text.h"
#include "tests/launcher/site_test.h"

namespace quar::test {
namespace {

using WebHosts = EngineTest;

TEST_F(WebHosts, AreMadeOrFoundByName) {
  const auto placed = SceneObject::Create("MainCoroutine");
  EXPECT_EQ(MainCoroutine::Instance()->Owner(), placed);
  EXPECT_FALSE(placed->GetComponent<KeepAcrossScenes>());

  const auto first = WWWLoader::Loader();
  EXPECT_EQ(WWWLoader::Loader(), first);
  first->StartLoadByWebRequest(Path("missing"), [](auto&&...) { FAIL() << "its host was destroyed"; });
  first->Owner()->Destroy();
  WWWLoader::Loader()->StartLoadByWebRequest(Path("missing"), nullptr);
  EXPECT_TRUE(RunUntil([&] { return CountLogged("W SendUrl error,url=" + Path("missing") + ",error=") == 1; }));
}

TEST_F(WebHosts, PostFormsAndRawBodies) {
  const example::HttpServer server([](httplib::Server& routes) {
    routes.Post("/", [](const httplib::Request& request, httplib::Response& response) {
      response.body = request.get_header_value("Content-Type") + " " + request.body;
    });
  });
  std::vector<std::string> answers;
  const WebRequestDownLoadFile collect = [&](WebRequest& request, bool success, const std::string&) {
    answers.push_back(success ? request.Text() : request.ErrorText());
  };
  const auto loader = WWWLoader::Loader();
  loader->StartPostByWebRequest(server.Url("/"), "a=中 b", collect);
  loader->StartPostByWebRequest(server.Url("/"), Bytes(), collect);
  loader->StartPostByWebRequest(server.Url("/"), Hex("41 00 42"), collect, 0, "x/y");
  loader->StartPostByWebRequest(server.Url("/missing"), "", collect);
  ASSERT_TRUE(RunUntil([&] { return answers.size() == 4; }));
  EXPECT_THAT(answers, testing::UnorderedElementsAre("application/x-www-form-urlencoded a%3D%E4%B8%AD%20b",
                                                     "application/json ", std::string("x/y A\0B", 7), "HTTP 404"));
  EXPECT_THAT(Log(), IsEmpty());
}

TEST_F(WebHosts, OnlyTheHostsTheyMakeOutliveTheScene) {
  Scenes::Add("Plain", [] {});
  Scenes::Add("Placed", [] { SceneObject::Create("WWWLoader"); });
  const auto made = WWWLoader::Loader();
  const auto switchTo = [](const char* scene) {
    Scenes::SwitchTo(scene);
    Engine::RunFrame(0);
  };
  switchTo("Placed");
  EXPECT_EQ(WWWLoader::Loader(), made);

  made->Owner()->Destroy();
  const auto placed = WWWLoader::Loader();
  EXPECT_FALSE(placed == made || placed->Owner()->GetComponent<KeepAcrossScenes>());
  switchTo("Plain");
  EXPECT_FALSE(IsAlive(placed));
  EXPECT_TRUE(WWWLoader::Loader()->Owner()->GetComponent<KeepAcrossScenes>());
}

TEST_F(WebHosts, ACallbackThatThrowsEndsOnlyItsOwnRequest) {
  const example::HttpServer server([](httplib::Server& routes) {
    routes.Get("/empty", [](const httplib::Request&, httplib::Response&) {});
    routes.Get("/gone", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      response.body = "gone";
    });
  });
  std::vector<std::string> calls;
  const auto loader = WWWLoader::Loader();
  loader->StartLoadByWebRequest(server.Url("/empty"), [&](WebRequest& request, bool success, const std::string& url) {
    calls.push_back(url + " " + NumberText(success) + " [" + request.Text() + "]");
    throw IoError("the game failed");
  });
  ASSERT_TRUE(RunUntil([&] { return CountLogged("E IoError: the game failed") == 1; }));
  loader->StartLoadByWebRequest(server.Url("/gone"), [&](WebRequest& request, bool success, const std::string&) {
    calls.push_back(NumberText(success) + " " + NumberText(request.Status()) + " [" + request.Text() + "]");
  });
  ASSERT_TRUE(RunUntil([&] { return calls.size() == 2; }));
  Engine::RunFrame(0);
  EXPECT_THAT(calls, ElementsAre(server.Url("/empty") + " True []", "False 404 [gone]"));
  EXPECT_EQ(CountLogged("W SendUrl error,url=" + server.Url("/gone") + ",error=HTTP 404"), 1);
}

using Notices = SiteTest;

TEST_F(Notices, AreDownloadedForThePackageAndServerType) {
  setenv("TZ", "UTC", 1);
  tzset();
  Clock::SetNow(Clock::Time(10h + 37min));
  Publish({});
  RemoteConfig::SetUpdateGuideInfo(ReadText(Path("site") + kConfigPath));
  LaunchInfo::SetPackageVersion("2");
  CustomInfoConfig::mLocalServerType = 3;
  const auto download = [] {
    bool called = false;
    Utility::GetNoticeData([&] { called = true; });
    EXPECT_TRUE(RunUntil([&] { return called; }));
  };
  AnswerNext("/info/com.tavo.pmrk_2_3.txt",
             {Body(R"({"notices": [{"title": "t", "context": "c"}, null], "privacy": 1, "cloud": "x", "pram2": "y"})"),
              Body("{}"), Body("[]")});

  download();
  EXPECT_EQ(Utility::noticeUrl, site.Url() + "/info/com.tavo.pmrk_2_3.txt?p=7");
  EXPECT_EQ(Utility::GetNoticeTitle(0) + Utility::GetNoticeContext(0) + Utility::GetNoticeTitle(1), "tc");
  EXPECT_EQ(Utility::isShowPrivacy + Utility::cloud + Utility::pram2, "1xy");

  download();
  EXPECT_EQ(Utility::isShowPrivacy + Utility::cloud + Utility::pram2, "0x");
  EXPECT_THROW(Utility::GetNoticeTitle(0), OutOfRangeError);

  download();
  download();
  EXPECT_EQ(CountLogged("E [Notice]BackNoticeValue error,"), 1);
  EXPECT_EQ(CountLogged("p=7,error=HTTP 404"), 2);

  CustomInfoConfig::mLocalServerType = 0;
  Clock::SetNow(Clock::Time(10h + 59min));
  download();
  EXPECT_EQ(Utility::noticeUrl, site.Url() + "/info/com.tavo.pmrk_2.txt?p=11");
  Clock::SetNow(Clock::Time(11h + 4min));
  EXPECT_EQ(getHttpReqPlus(), "0");
}

struct BootAssets : SiteTest {
  /// What the callback was given; the text "no call" when there was none.
  Value Load(const std::string& name, LoadModeType mode, BootAssetType type) {
    Value result = "no call";
    loader->Load(name, [&](const Value& loaded, const Args&) { result = loaded; }, mode, type, {"b"});
    // Local files are read in order, so this one comes back after the first.
    bool settled = false;
    loader->Load("font.pack3d", [&](auto&&...) { settled = true; }, LoadModeType::Async, BootAssetType::Bytes, {});
    EXPECT_TRUE(RunUntil([&] { return settled; }));
    Engine::RunFrame(0);
    return result;
  }
  static std::string TextOfBytes(const Value& value) { return std::string(AsText(*value.Get<SharedBytes>())); }

  Handle<AssetsLoader> loader = SceneObject::Create("loader")->AddComponent<AssetsLoader>();
};

TEST_F(BootAssets, EachModeAndTypeGivesItsOwnResult) {
  using enum LoadModeType;
  using Type = BootAssetType;
  WriteFile(Path("storage/ui/icon.png"), example::WritePicture("abcdef"));
  WriteFile(Path("storage/marked"), "\xEF\xBB\xBFtext");
  WriteFile(Path("storage/d/b"), example::WriteBundle({{AssetBundle::Kind::Text, "b", "inside"}}, 11));

  for (const LoadModeType mode : {Sync, Async}) {
    EXPECT_EQ(Load("UI/Icon.PNG", mode, Type::Image).AsObject<Sprite>()->pivot, Vector2(1, 0.5));
    EXPECT_EQ(Load("marked", mode, Type::Text).ToString(), u"no call");
  }
  EXPECT_EQ(TextOfBytes(Load("marked", Sync, Type::Bytes)), "\xEF\xBB\xBFtext");
  EXPECT_EQ(TextOfBytes(Load("marked", Async, Type::AssetBundle)), "text");
  EXPECT_EQ(TextOfBytes(Load("d/b", Sync, Type::AssetBundle)), "inside");
  EXPECT_EQ(TextOfBytes(Load("d/b", Async, Type::GameScene)), "inside");
  EXPECT_TRUE(Load("shader.pack3d", Sync, Type::GameScene).AsObject<AssetBundle>());

  EXPECT_THROW(Load("missing", Sync, Type::Bytes), IoError);
  EXPECT_EQ(Load("missing", Async, Type::Bytes).ToString(), u"no call");
  EXPECT_FALSE(Load("marked", Async, Type::GameScene).HasValue());
  EXPECT_EQ(CountLogged("E 文件" + Path("storage//marked加载错误")), 1);
}

TEST_F(BootAssets, AWebLoadOpensItsBundleAtTheOffsetOfWhenItWasAskedFor) {
  WriteFile(Path("storage/d/b"), example::WriteBundle({{AssetBundle::Kind::Text, "b", "inside"}}, 11));
  Value result;
  loader->Load("d/b", [&](const Value& loaded, const Args&) { result = loaded; }, LoadModeType::Async,
               BootAssetType::GameScene, {});
  AssetBundleEncrypt::mOffset = 0;
  ASSERT_TRUE(RunUntil([&] { return result.HasValue() || CountLogged("E ") > 0; }));
  EXPECT_EQ(TextOfBytes(result), "inside");
}

TEST_F(BootAssets, TheWebVariantCallsOnlyTargetsAndDropsTheArguments) {
  static int plainCalls = 0;
  const PreResourceDelegate::LoadedDone plain = +[](const Value&, const Args&) { ++plainCalls; };
  WriteFile(Path("storage/marked"), "\xEF\xBB\xBFtext");
  loader->Load("marked", plain, LoadModeType::Sync, BootAssetType::Bytes, {});
  loader->Load("marked", plain, LoadModeType::Async, BootAssetType::Bytes, {});
  std::optional<Args> given;
  loader->Load("Marked", [&](const Value&, const Args& args) { given = args; }, LoadModeType::Async,
               BootAssetType::Bytes, {"b"});
  ASSERT_TRUE(RunUntil([&] { return given.has_value(); }));
  EXPECT_TRUE(given->empty());
  EXPECT_EQ(plainCalls, 1) << "a plain function is called at once, but not from the web variant";
}

TEST_F(BootAssets, OnAndroidTheWebVariantReadsAFileUrl) {
  StartEngine(RunningPlatform::Android);
  WriteFile(Path("storage/marked"), "\xEF\xBB\xBFtext");
  EXPECT_EQ(TextOfBytes(Load("marked", LoadModeType::Async, BootAssetType::Bytes)), "text");
  EXPECT_FALSE(Load("marked", LoadModeType::Async, BootAssetType::GameScene).HasValue());
  EXPECT_EQ(CountLogged("E 文件file://" + Path("storage//marked加载错误")), 1);
}

TEST_F(BootAssets, ThePreloadPassesOverMissingBundlesAndRunsOnce) {
  DeleteFile(LaunchInfo::GetABPath("shader.pack3d"));
  DeleteFile(LaunchInfo::GetABPath(loader->NecessaryName[0]));
  WriteFile(Path("storage/font.pack3d"), example::WriteBundle({{AssetBundle::Kind::Font, "Newer", ""}}, 11));
  loader->LoadNecessaryResource();
  EXPECT_THAT(AssetsLoader::m_dicFont, ElementsAre(testing::Key("Newer")));
  EXPECT_THAT(AssetsLoader::m_preLoadBundleDic, SizeIs(11));
  EXPECT_FALSE(AssetsLoader::m_preLoadBundleDic.at(loader->NecessaryName[0]));
  EXPECT_THROW(loader->LoadNecessaryResource(), ArgumentError);
}

}  // namespace
}  // namespace quar::test
