#include "platform/engine/scenes.h"
#include "player/boot_scene.h"
#include "tests/launcher/site_test.h"
#include "tests/support/web_test.h"

namespace quar::test {
namespace {

struct HostileUpdate : SiteTest {
  HostileUpdate() { EnterBootScene(); }

  Gate gate;
};

TEST_F(HostileUpdate, ABodyThatStopsHalfwayIsGivenUpAndFetchedAgain) {
  WebRequest::Settings().lowSpeedWindow = 1s;
  const std::vector<PackedFile> files = {{"d/a", Bytes(100000, 'a')}};
  Publish(files);
  AnswerNext(OnSite("d/a"), {[&](httplib::Response& response) { HalfThenSilence(response, 100000, gate.Passage()); }});
  ASSERT_TRUE(RunUntil([] { return Scenes::Current() == "Main"; }, 0.25));
  EXPECT_EQ(
      CountLogged("W SendUrl error,url=" + site.Url() + OnSite("d/a") + ",error=less than 1024 bytes moved in 1 s"), 1);
  EXPECT_THAT(Downloads(), ElementsAre("d/a", "d/a"));
  EXPECT_EQ(ReadText(Path("storage/d/a")), std::string(100000, 'a'));
  EXPECT_EQ(ReadText(Path("storage/LibVersion.xml")), example::WriteVersionList(files));
  EXPECT_THAT(StoredFiles(), ElementsAre("LibVersion.xml", "d/a"));
}

TEST_F(HostileUpdate, AConfigurationThatDripsIsGivenUpForTheIpAddress) {
  WebRequest::Settings().lowSpeedWindow = 1s;
  Publish({});
  // A byte every 100 ms for a minute, as a broken proxy might send.
  AnswerNext(kConfigPath, {[](httplib::Response& response) { Trickle(response, 600, 1, 100ms); }});
  ASSERT_TRUE(RunUntil([] { return Scenes::Current() == "Main"; }, 0.25));
  EXPECT_EQ(CountLogged("W SendUrl error,url=" + site.Url() + kConfigPath + ",error=less than 1024 bytes moved in 1 s"),
            1);
  EXPECT_EQ(CountLogged("Remote load config file"), 2);
}

}  // namespace
}  // namespace quar::test
