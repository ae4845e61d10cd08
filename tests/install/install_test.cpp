#include "example/child_process.h"
#include "platform/system/file_system.h"
#include "tests/launcher/site_test.h"

namespace quar::test {
namespace {

struct Installed : SiteTest {
  /// Runs a command to its end. When it fails, the result carries what it printed.
  testing::AssertionResult Run(const std::vector<std::string>& command) const {
    const int code = example::ChildProcess(command, Path("output")).Wait();
    if (code == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << command.at(0) << " ended with " << code << ":\n" << ReadText(Path("output"));
  }
};

// The tree installed into a prefix of its own, and a code module made apart from it by a game's build: hidden, as a
// game would build it, and against nothing but the prefix and the packages that its CMake package finds. The same build
// compiles each installed header alone, so none of them needs one that the install leaves out.
TEST_F(Installed, ACodeModuleBuiltAgainstItRunsInTheInstalledPlayer) {
  const std::string prefix = Path("prefix");
  ASSERT_TRUE(Run({QUAR_CMAKE, "--install", BuiltFile(""), "--prefix", prefix}));
  ASSERT_TRUE(
      Run({QUAR_CMAKE, "-S", QUAR_MODULE_SOURCE, "-B", Path("module"), "-G", QUAR_GENERATOR,
           std::string("-DCMAKE_MAKE_PROGRAM=") + QUAR_MAKE_PROGRAM,
           std::string("-DCMAKE_CXX_COMPILER=") + QUAR_CXX_COMPILER, "-DCMAKE_BUILD_TYPE=Release",
           "-DCMAKE_PREFIX_PATH=" + prefix, "-DCMAKE_CXX_VISIBILITY_PRESET=hidden",
           "-DCMAKE_VISIBILITY_INLINES_HIDDEN=ON", std::string("-DCMAKE_TOOLCHAIN_FILE=") + QUAR_TOOLCHAIN_FILE}));
  ASSERT_TRUE(Run({QUAR_CMAKE, "--build", Path("module")}));

  WriteFile(Path("package/assets/AssetBundle/gcode.pak"),
            example::WriteZipPack({{"100", ReadFile(Path("module/libgame.so"))}}));
  Publish({});
  // Only the game's quitting ends the player with 0 before the time-out.
  ASSERT_TRUE(Run(
      {prefix + "/bin/quar-player", "--package", Path("package"), "--storage", Path("storage"), "--timeout", "60"}));
  const std::vector<std::string> logs = FilesUnder(Path("storage/Logs"));
  ASSERT_THAT(logs, SizeIs(1));
  const std::string log = Path("storage/Logs/" + logs[0]);
  EXPECT_THAT(ReadText(log), HasSubstr("[Game] began in Main, logging to " + log));
}

}  // namespace
}  // namespace quar::test
