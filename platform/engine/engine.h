#pragma once

#include <functional>
#include <string>

#include "platform/engine/plain_assets.h"
#include "platform/system/delegate.h"

namespace quar {

enum class RunningPlatform { LinuxPlayer, OSXPlayer, WindowsPlayer, IPhonePlayer, Android, WebGLPlayer };

std::string ToString(RunningPlatform platform);

struct EngineSettings {
  /// The application package: a directory that holds `resources/` and `assets/`, or on Android an archive.
  std::string packagePath;
  /// The writable storage.
  std::string storagePath;
  RunningPlatform platform = RunningPlatform::LinuxPlayer;
  std::string applicationId = "com.tavo.pmrk";
};

/// The headless engine: where the application lives, its frame loop and its end. Main thread only, except where said.
class Engine {
 public:
  /// Makes the paths absolute, creates the storage when it is missing and loads the preferences from it.
  static void Start(EngineSettings settings);

  static const EngineSettings& Settings();

  /// The package's read-only asset directory.
  static std::string AssetPath();

  /// A text that is built into the package, such as "Local/Config/Version"; empty when there is none.
  static Handle<TextAsset> LoadTextResource(const std::string& path);

  /// Runs one frame, `seconds` of game time after the last. Nothing runs once the application has quit.
  static void RunFrame(double seconds);

  /// Runs frames in real time, at most `framesPerSecond` (0 for no cap), until the application has quit or `finished`,
  /// which is asked after each frame, says so.
  static void Run(int framesPerSecond, const std::function<bool()>& finished);

  /// Asks the application to quit at the end of the frame. Safe from any thread and from a signal handler.
  static void Quit();

  /// Quits now; call it between frames. The components are told and destroyed, the quit event is raised and the
  /// preferences are saved.
  static void ShutDown();
  static bool HasQuit();

  static Action& QuitEvent();
};

}  // namespace quar
