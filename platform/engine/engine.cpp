/*
 * Starts the application, drives its frames and ends it once. Each frame moves the clock on, then
 * runs the scene, then acts on a quit request, so a request made mid-frame lets that frame finish.
 * Settings and the quit event are held process-wide, and Start has to come before whatever reads
 * the paths.
 */
#include "platform/engine/engine.h"

#include <array>
#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/base/console.h"
#include "platform/base/process_wide.h"
#include "platform/engine/preferences.h"
#include "platform/engine/scenes.h"
#include "platform/system/clock.h"
#include "platform/system/file_system.h"

namespace quar {
namespace {

// Atomic because Quit may come from another thread; the flag below belongs to the main thread.
std::atomic<bool> s_quitRequested = false;
bool s_hasQuit = false;

std::string Absolute(const std::string& path) {
  const std::filesystem::path normal = std::filesystem::absolute(path);
  // A trailing slash leaves no file name: "/data/" becomes "/data".
  return normal.has_filename() ? normal : normal.parent_path();
}

}  // namespace

std::string ToString(RunningPlatform platform) {
  constexpr std::array kNames = {"LinuxPlayer", "OSXPlayer", "WindowsPlayer", "IPhonePlayer", "Android", "WebGLPlayer"};
  return kNames.at(static_cast<std::size_t>(platform));
}

void Engine::Start(EngineSettings settings) {
  settings.packagePath = Absolute(settings.packagePath);
  settings.storagePath = Absolute(settings.storagePath);
  CreateDirectories(settings.storagePath);
  Preferences::Load(JoinPath(settings.storagePath, "preferences.bin"));
  ProcessWide<EngineSettings>() = std::move(settings);
}

const EngineSettings& Engine::Settings() { return ProcessWide<EngineSettings>(); }

std::string Engine::AssetPath() { return JoinPath(Settings().packagePath, "assets"); }

Handle<TextAsset> Engine::LoadTextResource(const std::string& path) {
  const std::string file = JoinPath(Settings().packagePath, "resources/" + path);
  return FileExists(file) ? std::make_shared<TextAsset>(path, ReadFile(file)) : nullptr;
}

void Engine::RunFrame(double seconds) {
  if (s_hasQuit) return;
  Clock::BeginFrame(seconds);
  Scenes::RunFrame();
  if (s_quitRequested) ShutDown();
}

void Engine::Run(int framesPerSecond, const std::function<bool()>& finished) {
  using Steady = std::chrono::steady_clock;
  for (auto last = Steady::now();;) {
    const auto now = Steady::now();
    RunFrame(std::chrono::duration<double>(now - std::exchange(last, now)).count());
    if (s_hasQuit || finished()) return;
    if (framesPerSecond > 0) {
      // Counted from the frame's start, so work is part of the interval: at 50 frames a second, a
      // 5 ms frame sleeps 15 ms.
      std::this_thread::sleep_until(now + Steady::duration(std::chrono::seconds(1)) / framesPerSecond);
    } else {
      std::this_thread::yield();
    }
  }
}

void Engine::Quit() { s_quitRequested = true; }

void Engine::ShutDown() {
  // Set before anything is told, so a handler that calls this again returns here.
  if (std::exchange(s_hasQuit, true)) return;
  Scenes::Quit();
  Console::Guard(QuitEvent());
  // Last, so that values set by OnQuit or a quit handler are saved too.
  Console::Guard(Preferences::Save);
}

bool Engine::HasQuit() { return s_hasQuit; }

Action& Engine::QuitEvent() { return ProcessWide<Action, Engine>(); }

}  // namespace quar
