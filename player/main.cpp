/*
 * Runs the game from the command line: the options are read, the engine is started, and frames run
 * until the engine quits, a chosen scene is reached or the time is up. Errors from reading options
 * and from starting the engine are reported in one place, in `main`, while `Play` runs outside
 * that handler and tells its outcome by exit code.
 */
#include <csignal>
#include <iostream>
#include <limits>

#include <CLI/CLI.hpp>

#include "platform/base/errors.h"
#include "platform/engine/engine.h"
#include "platform/engine/scenes.h"
#include "platform/system/clock.h"
#include "player/boot_scene.h"

namespace {

using namespace quar;

enum ExitCode { kFinished = 0, kTimedOut = 1, kBadArguments = 2 };

struct Options {
  EngineSettings engine;
  std::string untilScene;
  // Infinity means no limit, as no clock reading reaches it.
  double timeout = std::numeric_limits<double>::infinity();
  int fps = 60;
};

/// None when the help was asked for, and has been printed.
std::optional<Options> ReadOptions(int argc, char** argv) {
  Options options;
  CLI::App app("Boots a Quar game: updates its files, loads its code and runs it.", "quar-player");
  app.add_option("--package", options.engine.packagePath, "The application package, with resources/ and assets/")
      ->required()
      ->check(CLI::ExistingDirectory);
  app.add_option("--storage", options.engine.storagePath, "The writable storage; made when missing")->required();
  app.add_option("--until-scene", options.untilScene, "Quit on reaching this scene");
  app.add_option("--timeout", options.timeout, "Give up after this many seconds, with exit code 1");
  app.add_option("--fps", options.fps, "Frames a second, or 0 for no cap (default 60)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // Help is a parse error to CLI11 as well, so it is caught here; the others go on to `main` and
    // end in code 2.
    std::cout << app.help();
    return std::nullopt;
  }
  // NaN needs its own test because `NaN < 0` is false.
  if (std::isnan(options.timeout) || options.timeout < 0) throw ArgumentError("--timeout must be 0 or more");
  if (options.fps < 0) throw ArgumentError("--fps must be 0 or more");
  return options;
}

ExitCode Play(const Options& options) {
  for (const int signal : {SIGINT, SIGTERM}) std::signal(signal, [](int) { Engine::Quit(); });
  // Writing to a closed pipe or socket then fails with an error instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);

  // An empty name means that no scene ends the run.
  const auto arrived = [&] { return !options.untilScene.empty() && Scenes::Current() == options.untilScene; };
  EnterBootScene();
  Engine::Run(options.fps, [&] { return arrived() || Clock::RealTime() >= options.timeout; });

  // A quit counts as finished, so an interrupt also gives 0. So does arriving in the very frame in
  // which the time runs out.
  const bool finished = Engine::HasQuit() || arrived();
  Engine::ShutDown();
  if (!finished) std::cerr << "quar-player: timed out in the scene " << Scenes::Current() << '\n';
  return finished ? kFinished : kTimedOut;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options;
  try {
    options = ReadOptions(argc, argv);
    if (options) Engine::Start(options->engine);
  } catch (const std::exception& error) {
    std::cerr << "quar-player: " << error.what() << '\n';
    return kBadArguments;
  }
  return options ? Play(*options) : kFinished;
}
