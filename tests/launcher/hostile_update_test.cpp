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
  WebRequest::Settings().stallLimit = 1s;
  const std::vector<PackedFile> files = {{"d/a", Bytes(100000, 'a')}};
  Publish(files);
  AnswerNext(OnSite("d/a"), {[&](httplib::Response& response) { HalfThenSilence(response, 100000, gate.Passage()); }});
  ASSERT_TRUE(RunUntil([] { return Scenes::Current() == "Main"; }, 0.25));
  EXPECT_EQ(CountLogged("W SendUrl error,url=" + site.Url() + OnSite("d/a") + ",error=nothing moved for 1 s"), 1);
  EXPECT_THAT(Downloads(), ElementsAre("d/a", "d/a"));
  EXPECT_EQ(ReadText(Path("storage/d/a")), std::string(100000, 'a'));
  EXPECT_EQ(ReadText(Path("storage/LibVersion.xml")), example::WriteVersionList(files));
  EXPECT_THAT(StoredFiles(), ElementsAre("LibVersion.xml", "d/a"));
}

}  // namespace
}  // namespace quar::test
