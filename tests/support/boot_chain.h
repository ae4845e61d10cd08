#pragma once

#include <csignal>

#include <sys/resource.h>

#include "launcher/lib_updater.h"
#include "platform/engine/scenes.h"
#include "player/boot_scene.h"
#include "tests/launcher/site_test.h"

namespace quar::test {

/// The boot scene of an installed package, which the first frame starts, and its update site.
class BootChain : public SiteTest {
 protected:
  BootChain() { EnterBootScene(); }

  static void RunToMain() {
    ASSERT_TRUE(RunUntil([] { return Scenes::Current() == "Main"; }, 0.25));
  }

  /// Game time stands still, so no retry comes.
  void RunUntilLogged(std::string_view part, int count = 1) const {
    ASSERT_TRUE(RunUntil([&] { return CountLogged(part) >= count; })) << part;
  }

  /// Runs `work` while no file may grow beyond `bytes`, as on a full disk.
  static void WithFileSizeLimit(rlim_t bytes, const std::function<void()>& work) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = {bytes, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    work();
    limit.rlim_cur = RLIM_INFINITY;
    setrlimit(RLIMIT_FSIZE, &limit);
  }

  /// Another update, as the game may start once it runs. Gives the restart flag.
  static bool Reload() {
    std::optional<bool> needRestart;
    LibUpdater(true).StartUpdateLib([&](bool restart) { needRestart = restart; });
    EXPECT_TRUE(RunUntil([&] { return needRestart.has_value(); }, 0.25));
    return needRestart.value_or(false);
  }
};

}  // namespace quar::test
