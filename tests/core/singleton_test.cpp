/*
 * Checks that singletons are made once, even under contention, and that a failed construction can
 * be repeated. The component kind is found in the scene or created on demand, until the
 * application quits.
 */
#include "core/singleton.h"

#include <atomic>
#include <thread>

#include "core/component_singleton.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

std::atomic<int> s_attempts = 0;

struct FailsOnce {
  FailsOnce() {
    if (++s_attempts == 1) throw IoError("not yet");
  }
};

TEST(Singleton, IsMadeOnceAndTriesAgainAfterAFailure) {
  EXPECT_THROW(Singleton<FailsOnce>::Instance(), IoError);
  Collected<FailsOnce*> seen;
  {
    std::vector<std::jthread> threads(8);
    for (auto& thread : threads) thread = std::jthread([&] { seen.Add(&Singleton<FailsOnce>::Instance()); });
  }
  // One failed attempt and one success: the eight threads shared a single construction.
  EXPECT_EQ(s_attempts, 2);
  EXPECT_THAT(seen.All(), testing::Each(&Singleton<FailsOnce>::Instance()));
  // The two templates keep separate instances of the same type.
  EXPECT_NE(&QuarSingleton<FailsOnce>::Instance(), &Singleton<FailsOnce>::Instance());
}

struct AudioHub : ComponentSingleton<AudioHub> {};
using ComponentSingletons = EngineTest;

TEST_F(ComponentSingletons, AreFoundOrMadeUntilTheApplicationQuits) {
  const auto hidden = SceneObject::Create("hidden");
  hidden->AddComponent<AudioHub>();
  // An inactive object is passed over, so the search finds the one placed later.
  hidden->SetActive(false);
  const auto placed = SceneObject::Create("placed")->AddComponent<AudioHub>();
  EXPECT_EQ(AudioHub::Instance(), placed);
  Scenes::Add("Next", [] {});
  Scenes::SwitchTo("Next");
  Engine::RunFrame(0);
  // The found component outlives the change of scene.
  EXPECT_TRUE(IsAlive(placed));

  placed->Destroy();
  // With the placed one destroyed, a new object is made under this name.
  EXPECT_EQ(AudioHub::Instance()->Name(), "[ComponentSingleton]AudioHub");

  Engine::ShutDown();
  EXPECT_FALSE(IsAlive(AudioHub::Instance()));
}

}  // namespace
}  // namespace quar::test
