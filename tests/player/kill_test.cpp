#include <array>
#include <csignal>
#include <map>
#include <random>

#include "example/child_process.h"
#include "launcher/new_core_loader.h"
#include "launcher/version_list.h"
#include "platform/system/file_system.h"
#include "tests/launcher/site_test.h"
#include "tests/support/web_test.h"

namespace quar::test {
namespace {

using example::ChildProcess;

/// A player killed at random moments of many updates, whose files also go back to earlier versions.
struct Kills : SiteTest {
  static constexpr int kRounds = 60;
  static constexpr int kVersions = 3;

  ChildProcess Start(const std::string& console = "console") const {
    return {{BuiltFile("bin/quar-player"), "--package", Path("package"), "--storage", Path("storage"), "--until-scene",
             "Main", "--timeout", "60", "--fps", "0"},
            Path(console)};
  }

  /// Version `version` of the file `index`. Some are large enough to be cut in the middle of their transfer.
  static Bytes Content(std::size_t index, int version) {
    constexpr std::array<std::size_t, 4> sizes = {40, 300000, 60000, 9};
    Bytes content(sizes[index] + static_cast<std::size_t>(version) * 1000, static_cast<std::uint8_t>('a' + version));
    content.front() = static_cast<std::uint8_t>('0' + index);
    return content;
  }

  std::vector<PackedFile> RandomRelease() {
    std::vector<PackedFile> files;
    for (std::size_t i = 0; i < names.size(); ++i) files.push_back({names[i], Content(i, version(random))});
    return files;
  }

  /// The player is killed once `moment` holds, or runs to its end if that comes first.
  void KillWhen(const std::function<bool()>& moment) const {
    ChildProcess player = Start();
    ASSERT_TRUE(WaitUntil([&] { return moment() || player.HasEnded(); }));
    kill(player.Id(), SIGKILL);
    const int code = player.Wait();
    ASSERT_TRUE(code == 0 || code == 128 + SIGKILL) << ReadText(Path("console"));
  }

  /// Each file is some whole version of itself, and the local list names no digest that its file lacks. Other names
  /// are the unfinished files of a killed player.
  void ExpectConsistent() const {
    for (const std::string& name : StoredFiles()) {
      const auto known = std::ranges::find(names, name);
      if (known == names.end()) continue;
      const Bytes content = ReadFile(Path("storage/" + name));
      const auto index = static_cast<std::size_t>(known - names.begin());
      bool whole = false;
      for (int version = 0; version < kVersions; ++version) whole = whole || content == Content(index, version);
      EXPECT_TRUE(whole) << name << " has " << content.size() << " bytes of no version";
    }
    if (!FileExists(Path("storage/LibVersion.xml"))) return;
    const auto list = ParserResVersionList(ReadText(Path("storage/LibVersion.xml")));
    ASSERT_TRUE(list);
    for (const std::string& id : list->Keys()) {
      const std::string path = Path("storage/" + id);
      EXPECT_EQ(FileExists(path) ? NewCoreLoader::GetMd5(ReadFile(path)) : "none", (*list)[id].md5Field) << id;
    }
  }

  const std::array<std::string, 4> names = {"a", "d/b", "d/e/c", "LuaScripts.bytes"};
  std::mt19937 random{20261230};
  std::uniform_int_distribution<int> version{0, kVersions - 1};
};

TEST_F(Kills, LeaveEveryFileWholeAndTheListTrue) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::vector<PackedFile> release = RandomRelease();
    Publish(release);
    site.TakeRequests();
    switch (std::uniform_int_distribution(0, 3)(random)) {
      case 0:
        // When the update is over, so that the next round begins from a list.
        KillWhen([] { return false; });
        break;
      case 1: {
        // Right after it has replaced a file, before or while it saves the list.
        const std::size_t index = std::uniform_int_distribution<std::size_t>(0, names.size() - 1)(random);
        const std::string path = Path("storage/" + names[index]);
        KillWhen([&] { return FileExists(path) && ReadFile(path) == release[index].data; });
        break;
      }
      default: {
        // While it asks for something, or soon after: the configuration, the lists or a file.
        const std::size_t requests = std::uniform_int_distribution<std::size_t>(1, 3 + names.size())(random);
        std::size_t seen = 0;
        KillWhen([&] { return (seen += site.TakeRequests().size()) >= requests; });
      }
    }
    ExpectConsistent();
    if (HasFailure()) return;
  }

  const std::vector<PackedFile> last = RandomRelease();
  Publish(last);
  ChildProcess player = Start();
  ASSERT_EQ(player.Wait(), 0) << ReadText(Path("console"));
  EXPECT_THAT(StoredFiles(), ElementsAre("LibVersion.xml", "LuaScripts.bytes", "a", "d/b", "d/e/c"));
  for (const auto& [name, data] : last) EXPECT_EQ(ReadFile(Path("storage/" + name)), data) << name;
  EXPECT_EQ(ReadText(Path("storage/LibVersion.xml")), example::WriteVersionList(last));
}

TEST_F(Kills, NeitherOfTwoPlayersOnOneStorageTakesTheOthersUnfinishedFile) {
  Bytes big(12 << 20, 'b');
  big.front() = '0';
  const std::vector<PackedFile> release = {{"big", big}, {"d/small", BytesOf("small")}};
  Publish(release);
  Gate gate;
  AnswerNext(OnSite("big"), {[&](httplib::Response& response) { HalfThenWait(response, big, gate.Passage()); }});
  ChildProcess first = Start("first");
  // The first player holds half of the body in its unfinished file while the second starts and runs to its end.
  ASSERT_TRUE(WaitUntil([&] {
    return std::ranges::any_of(FilesUnder(Path("storage")), [](const std::string& name) {
      return name.find(".quar-unfinished-") != std::string::npos;
    });
  }));
  ChildProcess second = Start("second");
  ASSERT_EQ(second.Wait(), 0) << ReadText(Path("second"));
  gate.Open();
  ASSERT_EQ(first.Wait(), 0) << ReadText(Path("first"));

  EXPECT_EQ(std::ranges::count(Downloads(), "big"), 2) << "each player fetched it once";
  EXPECT_THAT(StoredFiles(), ElementsAre("LibVersion.xml", "big", "d/small"));
  for (const auto& [name, data] : release) EXPECT_EQ(ReadFile(Path("storage/" + name)), data) << name;
}

}  // namespace
}  // namespace quar::test
