/*
 * Checks what reaches the disk: names are joined to a root only if they cannot lead out of it, a
 * file replacement that is not kept changes nothing, and preferences survive a restart or, when
 * damaged, read as empty.
 */
#include "platform/engine/preferences.h"
#include "platform/system/file_system.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

using Files = EngineTest;

TEST_F(Files, NamesFromOutsideStayUnderTheirRoot) {
  for (const char* name : {"a", "ui/a b.png", "a..b/..c", "./a", "中/文"}) {
    EXPECT_EQ(JoinUnderRoot("root", name), std::string("root/") + name);
  }
  // Refused are empty and absolute names with either slash, drive letters, parent steps, and
  // endings that name a folder.
  for (const char* name : {"", "/a", "\\a", "C:/a", "c:\\a", "..", "../a", "a/../../b", "a\\..\\..\\b", "a/", "a/."}) {
    EXPECT_EQ(JoinUnderRoot("root", name), std::nullopt) << name;
  }
  // The length is given because the name holds a null byte, at which a C function would stop and
  // see only "a".
  EXPECT_EQ(JoinUnderRoot("root", std::string("a\0b", 3)), std::nullopt);
}

TEST_F(Files, AReplacementThatIsNotKeptLeavesTheOldFileAndNothingElse) {
  WriteFile(Path("d/file"), "old");
  {
    FileReplacement replacement(Path("d/file"));
    replacement.Write(AsBytes("ne"));
    RemoveUnfinishedFiles(Path("d"));
    EXPECT_THAT(FilesUnder(Path("d")), SizeIs(2)) << "this process's own work is not a leftover";
  }
  EXPECT_EQ(ReadText(Path("d/file")), "old");
  EXPECT_THAT(FilesUnder(Path("d")), ElementsAre("file"));
}

TEST_F(Files, PreferencesOutliveTheRun) {
  Preferences::SetInt("number", -7);
  Preferences::SetString("text", "中\xFF");
  // Nothing called Save, so the shutdown has to write the preferences.
  Engine::ShutDown();
  StartEngine();
  EXPECT_EQ(Preferences::GetInt("number"), -7);
  EXPECT_EQ(Preferences::GetString("text"), "中\xFF");
  EXPECT_EQ(Preferences::GetInt("text", 5), 5);
}

TEST_F(Files, DamagedPreferencesReadAsEmptyWithAWarning) {
  Preferences::SetInt("number", 1);
  Preferences::Save();
  std::string flipped = ReadText(Path("storage/preferences.bin"));
  flipped.back() ^= 1;
  // One flipped bit, a cut file and an empty one: each start must warn once, which makes three.
  for (const std::string& damaged : {flipped, flipped.substr(0, 9), std::string()}) {
    WriteFile(Path("storage/preferences.bin"), damaged);
    StartEngine();
    EXPECT_EQ(Preferences::GetInt("number", -1), -1);
  }
  EXPECT_EQ(CountLogged("W the preferences"), 3);
}

}  // namespace
}  // namespace quar::test
