#include "platform/engine/android_bridge.h"
#include "platform/engine/device.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/video_player.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

struct Videos : EngineTest {
  /// An MP4 whose movie header counts 1000 ticks a second, behind a box of another type.
  std::string Movie(const std::string& name, const std::string& boxes) const {
    WriteFile(Path(name), Hex("00000008 66747970" + boxes));
    return Path(name);
  }

  void Prepare(const std::string& url) {
    player->url = url;
    player->Prepare();
    // Waits for either outcome. An error left from an earlier video would end the wait at once, so
    // the list must be empty before each call.
    ASSERT_TRUE(RunUntil([&] { return player->IsPrepared() || !errors.empty(); }));
  }

  Handle<VideoPlayer> player = SceneObject::Create("screen")->AddComponent<VideoPlayer>();
  std::vector<std::string> errors;
  // Errors are collected only where a test subscribes this handler; without it a failed
  // preparation shows as a wait that ends without success.
  VideoPlayer::ErrorHandler onError = [this](VideoPlayer&, const std::string& message) { errors.push_back(message); };
};

TEST_F(Videos, ReadTheirLengthFromEitherFormOfTheMovieHeader) {
  player->source = VideoPlayer::Source::Url;
  player->errorReceived += onError;
  // Version 0 with 32-bit times; version 1 with 64-bit times, in a movie box whose size has 64 bits.
  Prepare(Movie("v0.mp4", "00000024 6D6F6F76 0000001C 6D766864 00000000 00000000 00000000 000003E8 000009C4"));
  EXPECT_EQ(player->Length(), 2.5);
  Prepare(Movie("v1.mp4",
                "00000001 6D6F6F76 0000000000000040 00000008 66726565 00000028 6D766864 01000000"
                "0000000000000000 0000000000000000 000003E8 00000001000001F4"));
  // 4294967796 ticks at 1000 a second. The count does not fit in 32 bits, so a reader that dropped
  // the upper half would report 0.5 s.
  EXPECT_EQ(player->Length(), 4294967.796);
  EXPECT_THAT(errors, IsEmpty());

  // One file without a movie header, one that does not exist, and one whose last box announces
  // more bytes than follow.
  for (const std::string& url : {Movie("empty.mp4", ""), Path("missing.mp4"), Movie("cut.mp4", "00000024 6D6F6F76")}) {
    errors.clear();
    Prepare(url);
    EXPECT_FALSE(player->IsPrepared()) << url;
    EXPECT_EQ(player->Length(), 0);
    EXPECT_THAT(errors, ElementsAre(StartsWith("cannot play " + url + ": "))) << url;
    EXPECT_EQ(player->CurrentState(), VideoPlayer::State::Stopped);
  }
}

TEST_F(Videos, PlayForTheirLengthInGameTimeAndResumeWhereTheyPaused) {
  player->source = VideoPlayer::Source::Url;
  player->playOnAwake = false;
  Prepare(Movie("v0.mp4", "00000024 6D6F6F76 0000001C 6D766864 00000000 00000000 00000000 000003E8 000009C4"));
  using enum VideoPlayer::State;
  EXPECT_EQ(player->CurrentState(), Stopped);

  player->Play();
  Engine::RunFrame(1);
  player->Pause();
  Engine::RunFrame(5);
  EXPECT_EQ(player->CurrentState(), Paused);
  player->Play();
  // Played so far are 1 s and 1.25 s; the 5 s of the pause do not count. The next 0.25 s reach the
  // length of 2.5 s and stop the video.
  Engine::RunFrame(1.25);
  EXPECT_EQ(player->CurrentState(), Playing);
  Engine::RunFrame(0.25);
  EXPECT_EQ(player->CurrentState(), Stopped);

  player->Play();
  Engine::RunFrame(2);
  EXPECT_EQ(player->CurrentState(), Playing) << "a video that has ended starts again from its beginning";
  player->Stop();
  EXPECT_EQ(player->CurrentState(), Stopped);
}

using Periphery = EngineTest;

TEST_F(Periphery, UiRectsMoveOneCornerAndKeepTheOther) {
  const auto rect = SceneObject::Create<UiRect>("panel")->GetComponent<UiRect>();
  rect->pivot = {0.25F, 0.5F};
  // With a size of 100 by 100 the lower corner lies at minus pivot times size: -0.25 * 100 = -25
  // and -0.5 * 100 = -50.
  EXPECT_EQ(rect->OffsetMin(), Vector2(-25, -50));
  rect->SetOffsetMin({-10, -20});
  EXPECT_EQ(rect->OffsetMax(), Vector2(75, 50));
  EXPECT_EQ(rect->size, Vector2(85, 70));
  // The pivot's place in the new size, counted from the lower corner: -10 + 0.25 * 85 = 11.25 and
  // -20 + 0.5 * 70 = 15.
  EXPECT_EQ(rect->AnchoredPosition(), Vector2(11.25F, 15));
  rect->SetOffsetMax({0, 0});
  EXPECT_EQ(rect->OffsetMin(), Vector2(-10, -20));
}

TEST_F(Periphery, APressIsSeenByTheNextFrameOnly) {
  Pointer::Press();
  // A press made between frames is held back until the next frame starts, so every script of that
  // frame sees the same state.
  EXPECT_FALSE(Pointer::WentDownThisFrame());
  Engine::RunFrame(0);
  EXPECT_TRUE(Pointer::WentDownThisFrame());
  Engine::RunFrame(0);
  EXPECT_FALSE(Pointer::WentDownThisFrame());
}

TEST_F(Periphery, TextResourcesComeFromThePackage) {
  // The literal is split because a hex escape takes all hex digits that follow, and the 1 would
  // become part of it. The byte order mark must not appear in the text.
  WriteFile(Path("package/resources/Local/Config/Version"),
            "\xEF\xBB\xBF"
            "1.0|7");
  const auto version = Engine::LoadTextResource("Local/Config/Version");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->Text(), "1.0|7");
  EXPECT_EQ(version->Name(), "Local/Config/Version");
  EXPECT_FALSE(Engine::LoadTextResource("Local/Config/Login"));
  EXPECT_FALSE(Engine::LoadTextResource("Local")) << "a directory is no resource";
}

TEST_F(Periphery, TheDesktopStandsInForAndroid) {
  AndroidBridge& bridge = AndroidBridge::Current();
  EXPECT_EQ(bridge.CallStatic("com.maker.Utility", "getVersionCode", {}).Get<std::string>(), "1.0.1");
  bridge.Call(bridge.CurrentActivity(), "showToast", {"你好"});
  EXPECT_EQ(CountLogged("I toast: 你好"), 1);
  EXPECT_THROW(bridge.Call(bridge.CurrentActivity(), "finish", {}), InvalidOperationError);
}

}  // namespace
}  // namespace quar::test
