#include "launcher/canvas_math_size.h"
#include "launcher/inspector_tool.h"
#include "launcher/splash_movie.h"
#include "launcher/utility.h"
#include "platform/engine/device.h"
#include "platform/engine/preferences.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

struct Inspector : EngineTest {
  Inspector() {
    Clock::SetNow(Clock::Time(1h));
    tool->mInspectorNode = content;
    tool->mExtNode = SceneObject::Create("Entry");
    tool->mCloseButton = content->AddComponent<UiButton>();
    tool->mOpenButton = tool->mExtNode->AddComponent<UiButton>();
    content->SetActive(false);
  }

  static Handle<UiRect> Rect(const char* name, const Handle<SceneObject>& parent) {
    const auto object = SceneObject::Create<UiRect>(name, parent);
    object->AddComponent<UiButton>();
    return object->GetComponent<UiRect>();
  }

  bool OpensAfter(std::initializer_list<double> pauses) const {
    for (const double pause : pauses) {
      Pointer::Press();
      Engine::RunFrame(pause);
      Engine::RunFrame(0);
    }
    return content->IsActive();
  }

  Handle<InspectorTool> tool = SceneObject::Create("Tool")->AddComponent<InspectorTool>();
  Handle<SceneObject> content = SceneObject::Create("Content", tool->Owner());
  Handle<SceneObject> views = SceneObject::Create("InsContent", content);
  Handle<UiRect> hierarchy = Rect("HierarchyPanel", views);
  Handle<UiRect> inspector = Rect("InspectorPanel", views);
  Handle<UiRect> left = Rect("LeftDrg", views);
  Handle<UiRect> right = Rect("SizeDrag", inspector->Owner());
};

TEST_F(Inspector, OpensOnTheFifthQuickPressOnceItIsAvailable) {
  EXPECT_FALSE(OpensAfter({0, 0.1, 0.1, 0.1, 0.1}) || tool->mExtNode->IsActive());
  Utility::sInternal = "1";
  tool->OnCheckInspectorOpenMsg();
  EXPECT_TRUE(tool->mExtNode->IsActive());

  EXPECT_FALSE(OpensAfter({0, 0.15, 0.15, 0.15, 0.25, 0.2, 0.2, 0.2}));
  EXPECT_TRUE(OpensAfter({0.2}));
  OpensAfter({0, 0, 0, 0});
  tool->mCloseButton->clicked();
  EXPECT_FALSE(OpensAfter({0})) << "presses on the open panel do not count";
}

TEST_F(Inspector, RemembersItsWidths) {
  Preferences::SetInt("InsTool_IsNeedShowTool", 1);
  Preferences::SetInt("InsTool_InsWidth", 901);
  Engine::RunFrame(0);
  EXPECT_EQ(std::pair(hierarchy->size.x, inspector->size.x), std::pair(300.0F, 200.0F));
  EXPECT_EQ(std::pair(left->AnchoredPosition().x, right->AnchoredPosition().x), std::pair(310.0F, -200.0F));

  tool->mOpenButton->clicked();
  left->SetAnchoredPosition({-410.9F, 0});
  right->SetAnchoredPosition({-900, 0});
  for (const auto& handle : {left, right}) handle->Owner()->GetComponent<UiButton>()->clicked();
  EXPECT_EQ(Preferences::GetInt("InsTool_HieWidth"), 400);
  EXPECT_EQ(inspector->size, Vector2(900, 100));

  for (const auto& [stored, used] : {std::pair(150, 200.0F), {950, 200.0F}, {200, 200.0F}, {900, 900.0F}}) {
    Preferences::SetInt("InsTool_HieWidth", stored);
    tool->OnUpdateCtrlMsg();
    EXPECT_EQ(hierarchy->size.x, used) << stored;
  }
}

struct Splash : EngineTest {
  /// An MP4 whose header counts 1000 ticks a second.
  std::string Movie(const std::string& ticks) const {
    WriteFile(
        Path(ticks),
        Hex("00000008 66747970  00000024 6D6F6F76 0000001C 6D766864 00000000 00000000 00000000 000003E8" + ticks));
    return Path(ticks);
  }

  Handle<VideoPlayer> player = SceneObject::Create<UiRect>("Splash")->AddComponent<VideoPlayer>();
  Handle<SplashMovie> movie = player->Owner()->AddComponent<SplashMovie>();
  int finished = 0;
};

TEST_F(Splash, CallsBackWhenTheVideoHasRunItsLength) {
  movie->SetAlpha(0);
  movie->PlayMovieUrl(Movie("000009C4"), [&] { ++finished; });
  ASSERT_TRUE(RunUntil([&] { return player->CurrentState() == VideoPlayer::State::Playing; }));
  EXPECT_EQ(movie->alpha(), 1);
  Engine::RunFrame(2.25);
  EXPECT_EQ(finished, 0);
  Engine::RunFrame(0.25);
  EXPECT_EQ(finished, 1);

  movie->PlayMovieUrl(Movie("00000000"), [&] { ++finished; });
  ASSERT_TRUE(RunUntil([&] { return player->IsPrepared(); }));
  Engine::RunFrame(9);
  EXPECT_EQ(finished, 1) << "a video without a length never calls back";
}

TEST_F(Splash, AnErrorReachesEveryEarlierRequestAndEachHandlerOnce) {
  int failures = 0;
  const Action onFailure = [&] { ++failures; };
  movie->AddPlayFailEvent(onFailure);
  movie->AddPlayFailEvent(onFailure);
  movie->PlayMovieUrl(Path("missing"), [&] { ++finished; });
  ASSERT_TRUE(RunUntil([&] { return failures > 0; }));
  movie->PlayMovieUrl(Movie("00"));
  ASSERT_TRUE(RunUntil([&] { return finished == 2; }));
  EXPECT_EQ(failures, 2);
}

TEST_F(Splash, WritingWhatIsThereLeavesTheElementAlone) {
  movie->SetX(-0.0F);
  movie->SetAlpha(0);
  movie->SetAlpha(-0.0F);
  movie->SetY(2);
  EXPECT_FALSE(std::signbit(movie->x()) || std::signbit(movie->alpha()));
  EXPECT_EQ(movie->position(), Vector2(0, 2));
}

using CanvasFit = EngineTest;

TEST_F(CanvasFit, ScalesWithTheHeightOnlyBeyond16To9) {
  for (const auto& [width, height, weight] :
       {std::tuple(1920, 1080, 0), {2560, 1440, 0}, {1921, 1080, 1}, {1024, 768, 0}}) {
    Screen::width = width;
    Screen::height = height;
    const auto scaler = SceneObject::Create("Canvas")->AddComponent<CanvasScaler>();
    scaler->matchWidthOrHeight = 0.5F;
    scaler->Owner()->AddComponent<CanvasMathSize>();
    EXPECT_EQ(scaler->matchWidthOrHeight, weight) << width;
  }
}

}  // namespace
}  // namespace quar::test
