#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include <fmt/core.h>

#include "bench/benchmarks.h"
#include "core/game_out_log_tool.h"
#include "example/child_process.h"
#include "example/formats/release_writer.h"
#include "example/servers/site_server.h"
#include "launcher/launch_info.h"
#include "launcher/lib_updater.h"
#include "platform/base/console.h"
#include "platform/engine/engine.h"
#include "platform/system/clock.h"
#include "platform/system/file_system.h"

namespace quar::bench {
namespace {

using namespace std::chrono_literals;

/// A release of one file of 200 MB on a loopback site, and a package that has none of it.
class BigRelease {
 public:
  explicit BigRelease(std::string scratch) : m_scratch(std::move(scratch)) {
    std::vector<example::PackedFile> files = {{"big.bin", Bytes(200'000'000)}};
    std::mt19937 random(1);
    std::ranges::generate(files[0].data, [&] { return static_cast<std::uint8_t>(random()); });
    example::WritePackage(Package(), m_site.Url(), m_site.Url());
    example::WriteSite(m_scratch + "/site", {m_site.Url()}, files);
  }

  std::string Package() const { return m_scratch + "/package"; }
  std::string Storage() const { return m_scratch + "/storage"; }
  bool IsInstalled() const { return FileExists(Storage() + "/big.bin"); }

 private:
  std::string m_scratch;
  example::SiteServer m_site{m_scratch + "/site"};
};

/// Of a running process, in KiB.
double PeakMemoryOf(pid_t process) {
  std::ifstream status(fmt::format("/proc/{}/status", process));
  std::string word;
  while (status >> word && word != "VmHWM:") {
  }
  double kib = 0;
  Require(static_cast<bool>(status >> kib), "the reading of the peak memory");
  return kib;
}

std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace

double BigFileFrameRatio(const std::string& scratch) {
  const BigRelease release(scratch);
  // As the boot component would leave things, with the log file on and only the console silenced.
  Console::SetSink([](Console::Level, std::string_view) {});
  Engine::Start({release.Package(), release.Storage()});
  GameOutLogTool::Instance().Init();
  LaunchInfo::SetPackageVersion("1.0.5");
  LaunchInfo::SetUpdaterAddress(Engine::LoadTextResource("Local/Config/Login"));

  constexpr int kFramesPerSecond = 60;
  std::vector<double> longest;
  for (int round = 0; round < 3; ++round) {
    std::filesystem::remove(release.Storage() + "/big.bin");
    std::filesystem::remove(release.Storage() + "/LibVersion.xml");
    bool finished = false;
    LibUpdater(false).StartUpdateLib([&](bool) { finished = true; });
    double frameStart = Clock::RealTime();
    double worst = 0;
    Engine::Run(kFramesPerSecond, [&] {
      const double now = Clock::RealTime();
      worst = std::max(worst, now - std::exchange(frameStart, now));
      return finished;
    });
    Require(release.IsInstalled(), "the update");
    longest.push_back(worst);
  }
  GameOutLogTool::Instance().OnDestroy();
  std::ranges::sort(longest);
  fmt::print(stderr, "  the longest frame took {:.1f} ms\n", longest[1] * 1000);
  return longest[1] * kFramesPerSecond;
}

double BigFileMemoryRatio(const std::string& scratch) {
  const BigRelease release(scratch);
  const std::string player = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quar-player";
  const std::string console = scratch + "/console";
  // A process inherits the peak of the one that started it, so the peak is read while the player still runs. It
  // stays in the scene "Main", which names the game's component, and no code pack has registered that here.
  const auto peakOfBoot = [&] {
    example::ChildProcess booting(
        {player, "--package", release.Package(), "--storage", release.Storage(), "--timeout", "600"}, console);
    const double giveUp = Clock::RealTime() + 600;
    while (ReadText(console).find("no component type named ExampleGame") == std::string::npos) {
      Require(Clock::RealTime() < giveUp, "the boot");
      std::this_thread::sleep_for(10ms);
    }
    const double peak = PeakMemoryOf(booting.Id());
    kill(booting.Id(), SIGTERM);
    Require(booting.Wait() == 0, "the quit");
    return peak;
  };
  const double updating = peakOfBoot();
  Require(release.IsInstalled(), "the update");
  const double current = peakOfBoot();
  fmt::print(stderr, "  {:.1f} MiB against {:.1f} MiB\n", updating / 1024, current / 1024);
  return updating / current;
}

}  // namespace quar::bench
