// Publishes the example game, serves it on loopback and boots the real player twice. scripts/demo runs it.

#include <filesystem>

#include <fmt/core.h>

#include "example/child_process.h"
#include "example/formats/atlas_writer.h"
#include "example/formats/map_writer.h"
#include "example/formats/release_writer.h"
#include "example/formats/table_writer.h"
#include "example/servers/site_server.h"
#include "example/servers/tcp_server.h"
#include "platform/base/errors.h"
#include "platform/system/file_system.h"
#include "platform/text/string_tools.h"

namespace quar::example {
namespace {

struct Paths {
  std::string player;
  std::string gameModule;
  std::string script;
  std::string output;
};

std::vector<PackedFile> GameFiles(const Paths& paths) {
  const Bytes atlas = WriteAtlas(64, {{"sword", {0, 0, 16, 48}}, {"shield", {16, 0, 32, 32}}});
  const Bytes town = WriteMap({
      "....#.........#.........",
      "....#..####...#...####..",
      "....#.....#...#......#..",
      "....####..#...#####..#..",
      "..........#..........#..",
  });
  return {
      {"gcode.pak", WriteZipPack({{"100", ReadFile(paths.gameModule)}})},
      {"LuaScripts.bytes", ReadFile(paths.script)},
      {"heroes.cfg", WriteConfigTable({{6, {6U, u"孙悟空", 9.0F}}, {7, {7U, u"花木兰", 4.5F}}})},
      {"level.pak", WriteAssetPack({{"ui.zip", WriteZip({{"icons.pvr", atlas}})}, {"town.map", town}})},
  };
}

/// Runs the player until it quits, and gives what the game wrote to the log file.
std::vector<std::string> Boot(const Paths& paths) {
  const std::string storage = paths.output + "/storage";
  const std::string console = paths.output + "/console.txt";
  std::filesystem::remove_all(storage + "/Logs");
  const std::vector<std::string> command = {paths.player, "--package", paths.output + "/package", "--storage", storage,
                                            "--timeout",  "60"};
  if (const int code = ChildProcess(command, console).Wait(); code != 0) {
    throw Error(fmt::format("the player ended with code {}; see {}", code, console));
  }

  constexpr std::string_view kTag = "[Game] ";
  const std::filesystem::directory_iterator logs(storage + "/Logs");
  if (logs == std::filesystem::directory_iterator()) throw Error("the player wrote no log file; see " + console);
  const Bytes log = ReadFile(logs->path());
  std::vector<std::string> lines;
  for (const std::string_view line : SplitAt(AsText(log), "\n")) {
    if (const std::size_t tag = line.find(kTag); tag != std::string_view::npos) {
      lines.push_back(ReplaceAll(line.substr(tag + kTag.size()), "---->", ""));
    }
  }
  if (lines.empty()) throw Error("the game's code did not run; see " + console);
  if (lines.back() != "the end") throw Error(fmt::format("the game stopped at \"{}\"; see {}", lines.back(), console));
  return lines;
}

std::ptrdiff_t CountDownloads(SiteServer& site) {
  return std::ranges::count_if(site.TakeRequests(), [](const std::string& path) {
    return path.starts_with(kDownloadFolder) && !path.ends_with("LibVersion.xml");
  });
}

void RunDemo(const Paths& paths) {
  for (const char* folder : {"/package", "/site", "/storage"}) std::filesystem::remove_all(paths.output + folder);
  SiteServer site(paths.output + "/site");
  const TcpServer gameServer(Echo);
  const std::vector<PackedFile> files = GameFiles(paths);
  WritePackage(paths.output + "/package", site.Url(), site.Url());
  WriteSite(paths.output + "/site", {.url = site.Url(), .gameServerPort = gameServer.Port()}, files);
  fmt::print("Wrote a package and an update site to {}, and serving the site on loopback.\n", paths.output);

  const std::vector<std::string> news = Boot(paths);
  if (CountDownloads(site) != std::ssize(files)) throw Error("the first boot did not download each file once");
  fmt::print("First boot: downloaded and verified {} files, loaded the game's code and reached \"Main\".\n",
             files.size());
  for (const std::string& line : news) fmt::print("  {}\n", line);

  if (Boot(paths) != news || CountDownloads(site) != 0) throw Error("the second boot differs, or downloaded something");
  fmt::print("Second boot: downloaded nothing, and the game ran again.\n");
}

}  // namespace
}  // namespace quar::example

int main(int argc, char** argv) {
  try {
    if (argc != 5) throw quar::ArgumentError("usage: quar-demo PLAYER GAME_MODULE SCRIPT OUTPUT_DIRECTORY");
    quar::example::RunDemo({argv[1], argv[2], argv[3], argv[4]});
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quar-demo: %s\n", error.what());
    return 1;
  }
}
