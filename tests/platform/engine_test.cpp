/*
 * The engine is driven by hand here: each test builds objects, runs single frames with a chosen
 * time step and compares the text gathered on the way. Probes and routines append to one shared
 * string, so a single comparison checks both which calls came and their order. The later tests
 * follow routines through waits, nested awaits, errors, destroyed owners and scene switches, and
 * the last checks transform arithmetic.
 */
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/scenes.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

/// Reports each of its calls.
struct Probe : Script {
  explicit Probe(std::function<void(Probe&, const std::string&)> onCall) : report(std::move(onCall)) {}
  void OnCreate() override { report(*this, "create"); }
  void OnBegin() override { report(*this, "begin"); }
  void OnFrame() override { report(*this, "frame"); }
  void OnQuit() override { report(*this, "quit"); }
  void OnDestroy() override { report(*this, "destroy"); }
  std::function<void(Probe&, const std::string&)> report;
};

struct FrameLoop : EngineTest {
  Handle<Probe> AddProbe(const std::string& name, const std::function<void(Probe&)>& eachFrame = [](Probe&) {}) {
    return SceneObject::Create(name)->AddComponent<Probe>([this, eachFrame](Probe& probe, const std::string& call) {
      calls += probe.Name() + "." + call + " ";
      if (call == "frame") eachFrame(probe);
    });
  }
  // Hands out the text gathered since the last call and empties it, so whatever was appended
  // between two frames shows up in the second one's result.
  std::string Frame(double seconds = 0) {
    Engine::RunFrame(seconds);
    return std::exchange(calls, "");
  }
  // Probes hold a pointer to the fixture, so the engine shuts down while the string they write to
  // still exists.
  void TearDown() override { Engine::ShutDown(); }

  // The function is taken by value because it is called after a suspension, when a reference to
  // the caller's temporary would dangle.
  Routine Inner(std::function<void()> last) {
    calls += "inner ";
    co_await WaitSeconds{2};
    last();
  }
  Routine Outer(std::function<void()> last = [] {}) {
    co_await NextFrame();
    co_await Inner(last);
    calls += "after ";
  }

  // Throws only after its wait, so the error arises in a resumed routine and not in the call that
  // started it.
  RoutineOf<int> Twice(int value) {
    co_await WaitSeconds{1};
    if (value < 0) throw ArgumentError("negative");
    co_return 2 * value;
  }
  // A unique_ptr cannot be copied, so this also needs results to be moved out through the await.
  RoutineOf<std::unique_ptr<std::string>> Described(int value) {
    const int doubled = co_await Twice(value);
    co_await NextFrame();
    co_return std::make_unique<std::string>(std::to_string(doubled));
  }
  Routine Report(int value) {
    try {
      calls += *co_await Described(value) + " ";
    } catch (const ArgumentError&) {
      calls += "caught ";
    }
  }

  Routine SwitchScene() {
    co_await NextFrame();
    Scenes::SwitchTo("Next");
    co_await NextFrame();
    calls += "after ";
  }

  std::string calls;
  Handle<Script> host = SceneObject::Create("host")->AddComponent<Script>();
};

TEST_F(FrameLoop, CallsComponentsFromCreationToQuit) {
  const auto probe = AddProbe("a");
  Engine::QuitEvent() += [&] { calls += "event"; };
  EXPECT_EQ(Frame(), "a.create a.begin a.frame ");
  probe->Owner()->SetActive(false);
  EXPECT_EQ(Frame(), "");
  probe->Owner()->SetActive(true);
  Engine::Quit();
  // Quit lets the coming frame run first; the quit and destroy calls follow it, and the event
  // comes last.
  EXPECT_EQ(Frame(), "a.frame a.quit a.destroy event");
  EXPECT_FALSE(IsAlive(probe));
  EXPECT_EQ(probe->Name(), "a");
}

TEST_F(FrameLoop, GoesOnWhenAComponentThrowsOrDestroysItself) {
  AddProbe("a", [](Probe&) { throw FormatError("oops"); });
  AddProbe("b", [](Probe& probe) { probe.Owner()->Destroy(); });
  AddProbe("c");
  // The match leaves open what comes before a's first frame. An error in a stops neither b nor c,
  // and b is destroyed before c begins.
  EXPECT_THAT(Frame(), testing::EndsWith("a.frame b.begin b.frame b.destroy c.begin c.frame "));
  EXPECT_EQ(Frame(), "a.frame c.frame ");
  EXPECT_EQ(CountLogged("E FormatError: oops"), 2);
}

TEST_F(FrameLoop, ASceneSwitchSparesOnlyTheSurvivors) {
  Scenes::Add("Next", [&] { AddProbe("new"); });
  const auto kept = SceneObject::Create("kept");
  const auto keptChild = SceneObject::Create("child", kept);
  kept->SurviveSceneSwitches();
  const auto leaving = AddProbe("old", [](Probe&) { Scenes::SwitchTo("Next"); });
  const auto leavingChild = SceneObject::Create("child", leaving->Owner());

  // The switch waits until the frame's calls are done, and the new scene's probe is created at
  // once but begins in the next frame.
  EXPECT_EQ(Frame(), "old.create old.begin old.frame old.destroy new.create ");
  EXPECT_FALSE(IsAlive(leavingChild));
  // Two objects had this name; finding this one shows that a child survives along with its parent.
  EXPECT_EQ(Scenes::FindObject("child"), keptChild);

  Scenes::SwitchTo("Nowhere");
  EXPECT_EQ(Frame(), "new.begin new.frame ");
  EXPECT_EQ(Scenes::Current(), "Next");
  EXPECT_EQ(CountLogged("E there is no scene named Nowhere"), 1);
}

TEST_F(FrameLoop, RoutinesWaitAndDriveOtherRoutines) {
  const auto routine = host->StartRoutine(Outer());
  EXPECT_EQ(calls, "");
  EXPECT_EQ(Frame(), "inner ");
  EXPECT_EQ(Frame(1.5), "");
  // 1.5 s and 0.5 s add up to the 2 s of the wait, and the outer routine goes on in the same frame
  // in which the inner one ends.
  EXPECT_EQ(Frame(0.5), "after ");
  EXPECT_TRUE(routine->IsDone());
}

TEST_F(FrameLoop, ARoutinesResultComesBackThroughTheAwaitThatDroveIt) {
  host->StartRoutine(Report(21));
  EXPECT_EQ(Frame(), "");
  // The second has passed and 42 is computed, but the await of the next frame in between holds the
  // result back for one more frame.
  EXPECT_EQ(Frame(1), "");
  EXPECT_EQ(Frame(), "42 ");
}

TEST_F(FrameLoop, ARoutineThatThrowsGivesNoResultButItsError) {
  host->StartRoutine(Report(-1));
  Frame();
  EXPECT_EQ(Frame(1), "caught ");
}

TEST_F(FrameLoop, AnErrorLeavesEveryRoutineOnTheWayAndIsLogged) {
  host->StartRoutine(Outer([] { throw IoError("deep"); }));
  Frame();
  EXPECT_EQ(Frame(2), "");
  EXPECT_EQ(CountLogged("E IoError: deep"), 1);
}

TEST_F(FrameLoop, RoutinesStopWithTheirOwnerEvenFromInside) {
  host->StartRoutine(Outer([&] { std::exchange(host, nullptr)->Owner()->Destroy(); }));
  host->StartRoutine(Outer());
  const auto other = SceneObject::Create("other")->AddComponent<Script>();
  other->StartRoutine(Outer());
  EXPECT_EQ(Frame(), "inner inner inner ");
  other->Owner()->SetActive(false);
  other->Owner()->SetActive(true);
  // Silence shows three things: the routine that destroyed its owner does not resume its outer
  // one, the second routine of that owner stops too, and switching an object off ends its routines
  // for good.
  EXPECT_EQ(Frame(2), "");
}

TEST_F(FrameLoop, ARoutineMaySwitchAwayFromTheSceneThatHoldsIt) {
  Scenes::Add("Next", [&] { AddProbe("new"); });
  host->StartRoutine(SwitchScene());
  EXPECT_EQ(Frame(), "new.create ");
  EXPECT_FALSE(IsAlive(host));
  EXPECT_EQ(Frame(), "new.begin new.frame ");
}

TEST_F(FrameLoop, ASurvivorsRoutinesGoOnAcrossTheSwitch) {
  Scenes::Add("Next", [&] { AddProbe("new"); });
  host->Owner()->SurviveSceneSwitches();
  host->StartRoutine(Outer());
  Scenes::SwitchTo("Next");
  EXPECT_EQ(Frame(), "inner new.create ");
  EXPECT_EQ(Frame(2), "new.begin new.frame after ");
}

TEST_F(FrameLoop, WorldAndLocalAgreeUnderAMovedTurnedAndScaledParent) {
  const auto parent = SceneObject::Create("parent");
  parent->Node()->localPosition = {10, 0, 0};
  parent->Node()->localScale = {2, 3, 1};
  parent->Node()->Rotate({0, 0, 90});
  const auto child = SceneObject::Create("child", parent)->Node();

  child->localPosition = {1, 1, 5};
  // Scaling gives (2, 3, 5), the quarter turn (-3, 2, 5), and the move (7, 2, 5). The setter below
  // goes back: (-6, -2, 0), then (-2, 6, 0), then (-1, 2, 0).
  EXPECT_LT(glm::distance(child->Position(), Vector3(7, 2, 5)), 1e-5);
  child->SetPosition({4, -2, 0});
  EXPECT_LT(glm::distance(child->localPosition, Vector3(-1, 2, 0)), 1e-5);
  child->SetRotation(kNoRotation);
  EXPECT_NEAR(glm::degrees(glm::roll(child->localRotation)), -90, 1e-3);
  EXPECT_THROW(parent->Node()->SetParent(child), InvalidOperationError);
}

}  // namespace
}  // namespace quar::test
