/*
 * Runs the built player as a child process and judges it from outside, by its exit code, its
 * console, the files in its storage and its peak memory. A test may first publish a release, then
 * starts the player and waits for its end or for some text on its console. Storage lasts from one
 * start to the next within a test, so a later boot meets what an earlier one left there.
 */
#include <csignal>
#include <fstream>
#include <future>

#include "example/child_process.h"
#include "platform/system/file_system.h"
#include "platform/text/number_text.h"
#include "tests/launcher/site_test.h"

namespace quar::test {
namespace {

using example::ChildProcess;

struct Player : SiteTest {
  /// `prefix` is a command that runs the player.
  ChildProcess Start(const std::vector<std::string>& options, std::vector<std::string> prefix = {}) const {
    prefix.insert(prefix.end(),
                  {BuiltFile("bin/quar-player"), "--package", Path("package"), "--storage", Path("storage")});
    prefix.insert(prefix.end(), options.begin(), options.end());
    return {prefix, Path("console")};
  }
  std::string Console() const { return ReadText(Path("console")); }
  /// Its peak so far, in KiB.
  static int PeakMemory(const ChildProcess& player) {
    // The kernel gives this line only while the process still has its memory, so the player must
    // be running when it is measured.
    std::ifstream status("/proc/" + NumberText(player.Id()) + "/status");
    std::string word;
    while (status >> word && word != "VmHWM:") {
    }
    status >> word;
    return Parse<int>(word);
  }
  /// The player may not have opened its console yet: a spawn can return before the child has done so, as it does
  /// under qemu-user.
  bool WaitForConsole(const std::string& part) const {
    return WaitUntil([&] { return FileExists(Path("console")) && Console().find(part) != std::string::npos; });
  }

  const std::vector<std::string> toMain = {"--until-scene", "Main", "--timeout", "60"};
};

TEST_F(Player, KilledDuringAnUpdateItFinishesAtTheNextBoot) {
  Publish({{"a", BytesOf("old a")}, {"d/b", BytesOf("old b")}});
  ASSERT_EQ(Start(toMain).Wait(), 0) << Console();
  // Both files are read as one string: "new a" was replaced and "old b" was not. The saved list is
  // empty, so it claims neither of them.
  const auto expectHalfUpdated = [&] {
    EXPECT_EQ(ReadText(Path("storage/a")) + ReadText(Path("storage/d/b")), "new aold b");
    EXPECT_EQ(ReadText(Path("storage/LibVersion.xml")), example::WriteVersionList({})) << "it names neither file";
  };
  // The 5 bytes of `a` fit under the limit of 500000 set below, but the 1048576 of `d/b` do not,
  // so that run dies partway through `d/b`.
  const std::vector<PackedFile> newFiles = {{"a", BytesOf("new a")}, {"d/b", Bytes(1 << 20, 'b')}};
  Publish(newFiles);

  // First while it waits for a file.
  std::promise<pid_t> id;
  // The request may arrive before `Start` has returned, so the server thread waits on the promise
  // for the process id.
  AnswerNext(OnSite("d/b"), {[&](httplib::Response&) { kill(id.get_future().get(), SIGKILL); }});
  ChildProcess player = Start(toMain);
  id.set_value(player.Id());
  ASSERT_EQ(player.Wait(), 128 + SIGKILL);
  expectHalfUpdated();

  // Then in the middle of writing it, by a limit on the size of its files.
  ASSERT_EQ(Start(toMain, {"prlimit", "--fsize=500000", "--core=0"}).Wait(), 128 + SIGXFSZ);
  expectHalfUpdated();
  // The list, `a`, the old `d/b` and the unfinished file of the run that was cut off.
  EXPECT_THAT(StoredFiles(), SizeIs(4));

  ASSERT_EQ(Start(toMain).Wait(), 0) << Console();
  // The exact match also shows that a complete boot removes the unfinished file.
  EXPECT_THAT(StoredFiles(), ElementsAre("LibVersion.xml", "a", "d/b"));
  EXPECT_EQ(ReadText(Path("storage/d/b")).size(), 1U << 20);
  EXPECT_EQ(ReadText(Path("storage/LibVersion.xml")), example::WriteVersionList(newFiles));
}

TEST_F(Player, PeakMemoryIsSetByTheLargestFile) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers hold on to freed memory";
#endif
  std::vector<PackedFile> files(24, {"", Bytes(4 << 20)});
  for (std::size_t i = 0; i < files.size(); ++i) files[i].name = NumberText(i);
  Publish(files);
  const ChildProcess player = Start({});
  ASSERT_TRUE(WaitForConsole("complete lib update"));
  // The bound of 48 MiB is half of what is downloaded, so it fails if the bodies pile up in
  // memory.
  EXPECT_LT(PeakMemory(player), 48 << 10) << "KiB at the peak, for 96 MiB of files";
}

TEST_F(Player, AFileGoesToDiskAsItArrives) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers hold on to freed memory";
#endif
  Publish({{"big", Bytes(64 << 20)}});
  const ChildProcess player = Start({});
  ASSERT_TRUE(WaitForConsole("complete lib update"));
  // The bound is below the size of this one file, so its body cannot be held whole.
  EXPECT_LT(PeakMemory(player), 48 << 10) << "KiB at the peak, for a file of 64 MiB";
}

TEST_F(Player, ASignalQuitsWithTheLogComplete) {
  ChildProcess player = Start({"--fps", "0"});
  ASSERT_TRUE(WaitForConsole("SendUrl error"));
  kill(player.Id(), SIGTERM);
  EXPECT_EQ(player.Wait(), 0);
  // Read only after the player has ended, so the line must have reached the disk by then. The log
  // is the first name in the sorted storage.
  EXPECT_THAT(ReadText(Path("storage/" + FilesUnder(Path("storage")).at(0))), HasSubstr("[Warning]SendUrl error"));
}

TEST_F(Player, ExitCodesSayWhatWentWrong) {
  EXPECT_EQ(Start({"--until-scene", "Main", "--timeout", "0.1"}).Wait(), 1);
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--fps", "-1"}, {"--timeout", "soon"}, {"--timeout", "nan"}, {"--unknown"}}) {
    EXPECT_EQ(Start(bad).Wait(), 2);
    // The pattern must match the whole console, so each refusal is exactly one line.
    EXPECT_THAT(Console(), testing::MatchesRegex("quar-player: [^\n]+\n"));
  }
}

}  // namespace
}  // namespace quar::test
