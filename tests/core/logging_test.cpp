/*
 * Checks the log file writer, the game's log front end and the engine's log handlers, mostly by
 * making the system fail on purpose. The definitions of pthread_create, write and truncate here
 * take the place of the C library's for the whole test program and pass calls on unless a flag is
 * set. A typical test logs entries, starts the writer with Init, waits for the file to show
 * progress, and stops the writer with OnDestroy. Entries carry running numbers, so the file's text
 * shows what was lost, repeated or dropped.
 */
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include <dlfcn.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include "core/game_log.h"
#include "core/game_out_log_tool.h"
#include "core/quar_engine_log.h"
#include "platform/base/console.h"
#include "platform/system/clock.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

/// Makes the next thread fail to start, as on a phone short of memory.
std::atomic<bool> sRefuseThreads = false;

/// Holds the next write to a log file until the main thread waits for something, then fails it as a full disk would.
std::atomic<bool> sHoldLogWrite = false;
// Set by the writer's thread once its write is caught, so that the test knows when to go on.
std::atomic<bool> sLogWriteHeld = false;
// Set by the test just before it stops the writer. Without it, a main thread asleep in an earlier
// wait would release the held write too soon.
std::atomic<bool> sQuitting = false;
// On Linux the main thread's id equals the process id, which is how its entry under
// /proc/self/task is found.
const pid_t sMainThread = getpid();

// RTLD_NEXT looks behind this program's own definition, so a replacement reaches the real function
// instead of calling itself.
template <class Function>
Function* Next(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

// A write receives only a descriptor, so the file's name is read back from the link that /proc
// keeps for it.
bool IsLogFile(int descriptor) {
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor)).string().ends_with("outLog.txt");
}

// The state letter follows the thread's name, which stands in parentheses and may itself contain
// one. Searching for the last parenthesis therefore finds the right place: "7 (a) b) S" gives S, a
// sleeping thread.
char MainThreadState() {
  std::ifstream stat("/proc/self/task/" + std::to_string(sMainThread) + "/stat");
  std::string line;
  std::getline(stat, line);
  return line.size() > line.rfind(')') + 2 ? line[line.rfind(')') + 2] : '?';
}

}  // namespace
}  // namespace quar::test

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) noexcept {
  // The error is returned, not put in errno, as pthread functions do. The refusal lasts until the
  // test clears the flag.
  if (quar::test::sRefuseThreads) return EAGAIN;
  static auto* const next = quar::test::Next<decltype(pthread_create)>("pthread_create");
  return next(thread, attributes, start, argument);
}

extern "C" ssize_t write(int descriptor, const void* data, size_t size) {
  using namespace quar::test;
  static auto* const next = Next<decltype(write)>("write");
  // The file is checked before the flag is taken, so a write to another descriptor does not use up
  // the hold. The exchange lets just one write be caught.
  if (sHoldLogWrite && IsLogFile(descriptor) && sHoldLogWrite.exchange(false)) {
    sLogWriteHeld = true;
    while (!sQuitting || MainThreadState() != 'S') std::this_thread::sleep_for(1ms);
    // No byte has been written at this point, so the file ends with a whole entry.
    errno = ENOSPC;
    return -1;
  }
  return next(descriptor, data, size);
}

namespace quar::test {
/// Makes a log file refuse to be cut back, as a disk that the system has made read-only after an error does.
std::atomic<bool> sRefuseCutBack = false;
}  // namespace quar::test

extern "C" int truncate(const char* path, off_t size) noexcept {
  if (quar::test::sRefuseCutBack && std::string_view(path).ends_with("outLog.txt")) {
    errno = EROFS;
    return -1;
  }
  static auto* const next = quar::test::Next<decltype(truncate)>("truncate");
  return next(path, size);
}

namespace quar::test {
namespace {

// With SIGXFSZ ignored, a write beyond the limit returns an error instead of ending the process.
// Only the soft limit moves; the hard one stays unlimited, so a test can raise the soft limit
// again. The limit holds for the whole process, not just for the log.
void SetFileSizeLimit(rlim_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit = {bytes, RLIM_INFINITY};
  setrlimit(RLIMIT_FSIZE, &limit);
}

struct Logging : EngineTest {
  Logging() {
    // A fixed zone and a fixed clock make the file name and every time stamp predictable.
    setenv("TZ", "UTC", 1);
    tzset();
    Clock::SetNow(std::chrono::sys_days(2026y / 3 / 5) + 14h + 7min + 9s);
  }
  std::string File() const { return ReadText(Path("storage/Logs/2026_03_05 14-07-09outLog.txt")); }

  GameOutLogTool& tool = GameOutLogTool::Instance();
};

TEST_F(Logging, TheFileHoldsEachErrorOnceAndEverythingPendingAtQuit) {
  tool.HandleLog("early", "s", LogKind::Log);
  tool.Init();
  // The byte order mark takes three bytes, so a longer file means that the writer has begun on the
  // entries.
  ASSERT_TRUE(WaitUntil([&] { return File().size() > 3; }));
  for (int twice = 0; twice < 2; ++twice) {
    // Of the five kinds only Error and Warning reach the file. The others use up no number, so two
    // rounds give the entries 1 to 4.
    for (const LogKind kind : {LogKind::Error, LogKind::Assert, LogKind::Exception, LogKind::Warning, LogKind(9)}) {
      tool.HandleLog("x", "s", kind);
    }
  }
  Engine::ShutDown();
  // Logged after shutdown, this entry must not appear in the file.
  tool.HandleLog("late", "s", LogKind::Log);
  EXPECT_EQ(File(),
            "\xEF\xBB\xBF"
            "0.[2026-03-05 14:07:09][Log]early\ns\n"
            "1.[2026-03-05 14:07:09][Error]x\ns\n"
            "2.[2026-03-05 14:07:09][Error]x\ns\n"
            "3.[2026-03-05 14:07:09][Warning]x\ns\n"
            "4.[2026-03-05 14:07:09][Warning]x\ns\n");
}

TEST_F(Logging, GameLogFormatsAndGatesItsLevels) {
  GameLog::Log("a", true);
  GameLog::LogWarning("b");
  // The switch silences Log and LogWarning only; errors, failed assertions, reminders and times
  // still reach the console.
  GameLog::showLog = false;
  GameLog::Log("hidden");
  GameLog::LogWarning("hidden");
  GameLog::LogError("c");
  GameLog::Assert(true);
  GameLog::Assert(false, "d");
  GameLog::DonotForget();
  GameLog::PrintTime("e", true);
  Engine::RunFrame(0.25);
  GameLog::PrintTime("f");
  EXPECT_THAT(Log(), ElementsAre("I <color=green>a----></color>", "W b---->", "E c---->",
                                 StartsWith("E 断言失败!d---->"), StartsWith("I <color=yellow>不要忘---->"),
                                 "I <color=green>开始计时e</color>", "I <color=green>f 经历时间==0.25秒</color>"));
  tool.Init();
  tool.OnDestroy();
  // The file gets only a, b and c, numbered 0 to 2. The failed assertion, the reminder and the
  // times stay on the console.
  EXPECT_THAT(File(), HasSubstr("2.[2026-03-05 14:07:09][Error]c---->\n"));
  EXPECT_THAT(File(), Not(HasSubstr("\n3.")));

  // A long time switches to an exponent with seven significant digits.
  Engine::RunFrame(12345670);
  GameLog::PrintTime("g");
  EXPECT_EQ(Log().back(), "I <color=green>g 经历时间==1.234567E+07秒</color>");
}

TEST_F(Logging, UndrainedTextKeepsOnlyTheNewest8MiB) {
  // With its number and time stamp each entry is slightly larger than 1 MiB, so only seven fit
  // into 8 MiB. Entries 0 to 2 are dropped and the file starts with 3, right after the three bytes
  // of the mark.
  for (int i = 0; i < 10; ++i) tool.HandleLog(std::string(1 << 20, 'x'), "", LogKind::Log);
  tool.Init();
  tool.OnDestroy();
  EXPECT_EQ(File().substr(3, 2), "3.");
}

TEST_F(Logging, InitNamesTheFileAndFailsWhenItsFolderCannotBeMade) {
  // A plain file in the folder's place makes the folder impossible to create. The path is logged
  // before that failure.
  WriteFile(Path("storage/Logs"), "not a folder");
  EXPECT_THROW(tool.Init(), IoError);
  EXPECT_THAT(Log(),
              ElementsAre("I [GameOutLogTool]LogFilePath=" + Path("storage/Logs/2026_03_05 14-07-09outLog.txt")));
}

TEST_F(Logging, ASecondInitOfTheSameFileLosesNothing) {
  tool.HandleLog("first", "s", LogKind::Log);
  tool.Init();
  ASSERT_TRUE(WaitUntil([&] { return File().ends_with("first\ns\n"); }));
  // Repeated while the writer runs, and again below after it has stopped. Neither may clear the
  // file, write a second mark or restart the numbers.
  tool.Init();
  tool.HandleLog("second", "s", LogKind::Log);
  tool.OnDestroy();
  tool.Init();
  tool.OnDestroy();
  EXPECT_EQ(File(),
            "\xEF\xBB\xBF"
            "0.[2026-03-05 14:07:09][Log]first\ns\n"
            "1.[2026-03-05 14:07:09][Log]second\ns\n");
}

TEST_F(Logging, EntriesPendingWhenTheProcessExitsAreWritten) {
  tool.HandleLog("first", "s", LogKind::Log);
  // Runs in a child process, whose file the parent reads afterwards. The last entry is logged
  // after the writer's first pass, and nothing stops the writer explicitly, so the exit itself has
  // to flush it.
  const auto exitAfterAPass = [&] {
    tool.Init();
    if (!WaitUntil([&] { return File().ends_with("first\ns\n"); })) std::exit(1);
    tool.HandleLog("last", "s", LogKind::Log);
    std::exit(0);
  };
  EXPECT_EXIT(exitAfterAPass(), testing::ExitedWithCode(0), "");
  EXPECT_THAT(File(), testing::EndsWith("1.[2026-03-05 14:07:09][Log]last\ns\n"));
}

TEST_F(Logging, ThreadsLoseNothing) {
  tool.Init();
  {
    // Leaving the block joins the threads, so all 1000 entries, 0 to 999, are queued before the
    // writer is stopped.
    std::vector<std::jthread> threads(4);
    for (auto& thread : threads) {
      thread = std::jthread([] {
        for (int i = 0; i < 250; ++i) GameLog::Log("m");
      });
    }
  }
  tool.OnDestroy();
  EXPECT_THAT(File(), HasSubstr("\n999.["));
}

TEST_F(Logging, AFailedWriteEndsTheWriterAndKeepsTheBatch) {
  std::signal(SIGXFSZ, SIG_IGN);
  // Sixteen bytes are too few for the mark and one entry, so the first batch must fail.
  rlimit limit = {16, RLIM_INFINITY};
  setrlimit(RLIMIT_FSIZE, &limit);
  tool.HandleLog("kept", "", LogKind::Log);
  const auto threads = [] { return std::ranges::distance(std::filesystem::directory_iterator("/proc/self/task")); };
  std::thread([] {}).join();  // A sanitizer starts its own thread along with the first one.
  const auto before = threads();
  tool.Init();
  const bool failed = WaitForLog("E IoError");
  // The limit is lifted before the assertion, or a failure here would carry it into the tests that
  // follow.
  limit.rlim_cur = RLIM_INFINITY;
  setrlimit(RLIMIT_FSIZE, &limit);
  ASSERT_TRUE(failed);
  EXPECT_TRUE(WaitUntil([&] { return threads() == before; })) << "the writer's thread has ended";

  tool.Init();
  tool.OnDestroy();
  EXPECT_THAT(File(), HasSubstr("[Log]kept"));
}

TEST_F(Logging, AWriterThatTheSystemRefusesLeavesTheExitCleanAndTheCapInPlace) {
  const auto refusedThenExit = [&] {
    // The exit code tells the outcomes apart: 0 for the expected IoError, 2 if Init did not throw,
    // 3 for another exception.
    int code = 2;
    sRefuseThreads = true;
    try {
      tool.Init();
    } catch (const IoError&) {
      code = 0;
    } catch (...) {
      code = 3;
    }
    sRefuseThreads = false;
    // The cap must still hold although no writer is running. The second Init then starts one, and
    // the exit flushes what is left.
    for (int i = 0; i < 10; ++i) tool.HandleLog(std::string(1 << 20, 'x'), "", LogKind::Log);
    tool.Init();
    std::exit(code);
  };
  EXPECT_EXIT(refusedThenExit(), testing::ExitedWithCode(0), "");
  EXPECT_EQ(File().substr(3, 2), "3.") << "only the newest 8 MiB waited";
}

TEST_F(Logging, AWriteThatFailsWhileTheQuitHookStopsTheWriterKeepsItsEntries) {
  tool.HandleLog("first", "s", LogKind::Log);
  tool.Init();
  ASSERT_TRUE(WaitUntil([&] { return File().ends_with("first\ns\n"); }));
  sHoldLogWrite = true;
  tool.HandleLog("second", "s", LogKind::Log);
  ASSERT_TRUE(WaitUntil([] { return sLogWriteHeld.load(); }));
  // From here the held write fails as soon as the main thread sleeps, which it next does while
  // OnDestroy waits for the writer.
  sQuitting = true;
  tool.OnDestroy();
  EXPECT_FALSE(File().ends_with("second\ns\n"));

  tool.Init();
  tool.OnDestroy();
  EXPECT_THAT(File(), testing::EndsWith("first\ns\n1.[2026-03-05 14:07:09][Log]second\ns\n"));
}

/// A disk that fills tears the write of a batch. The file is cut back to its last whole entry, or, where the system
/// refuses that (a disk made read-only after an error), the rest of the batch follows the torn entry later.
struct ADiskThatFills : Logging, testing::WithParamInterface<bool> {};

TEST_P(ADiskThatFills, KeepsEveryEntryWholeAndWritesNoneTwice) {
  const bool refuseCutBack = GetParam();
  tool.HandleLog("first", "s", LogKind::Log);
  tool.Init();
  ASSERT_TRUE(WaitUntil([&] { return File().ends_with("first\ns\n"); }));
  // Entry 1 takes 38 bytes, so entry 2 is torn after 12 of its own, however the entries are split
  // into batches.
  SetFileSizeLimit(File().size() + 50);
  sRefuseCutBack = refuseCutBack;
  std::string expected = File();
  for (int i = 1; i <= 40; ++i) {
    tool.HandleLog("entry " + std::to_string(i), "s", LogKind::Log);
    expected += std::to_string(i) + ".[2026-03-05 14:07:09][Log]entry " + std::to_string(i) + "\ns\n";
  }
  const bool failed = WaitForLog("E IoError");
  // Read before the limit is lifted, to see the file just as the failure left it.
  const std::string afterTheFailure = File();
  SetFileSizeLimit(RLIM_INFINITY);
  sRefuseCutBack = false;
  ASSERT_TRUE(failed);
  // Where the cut is refused, the torn entry stays until the next Init completes it, so only the
  // final text can be compared.
  if (!refuseCutBack) {
    EXPECT_TRUE(afterTheFailure.ends_with("\ns\n")) << "no torn entry";
  }

  tool.Init();
  tool.OnDestroy();
  EXPECT_EQ(File(), expected);
}

INSTANTIATE_TEST_SUITE_P(Logging, ADiskThatFills, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ThatCannotBeCutBack" : "ThatIsCutBack"; });

TEST_F(Logging, TheCapAppliesAsSoonAsTheWriterFails) {
  tool.HandleLog("first", "s", LogKind::Log);
  tool.Init();
  ASSERT_TRUE(WaitUntil([&] { return File().ends_with("first\ns\n"); }));
  // With the limit at the present size not one more byte fits. The ten large entries are numbers 1
  // to 10, and the newest seven begin with 4.
  SetFileSizeLimit(File().size());
  for (int i = 0; i < 10; ++i) tool.HandleLog(std::string(1 << 20, 'x'), "", LogKind::Log);
  const bool failed = WaitForLog("E IoError");
  SetFileSizeLimit(RLIM_INFINITY);
  ASSERT_TRUE(failed);

  tool.Init();
  tool.OnDestroy();
  EXPECT_THAT(File(), HasSubstr("first\ns\n4.[")) << "only the newest 8 MiB waited";
}

TEST_F(Logging, InitBelongsToTheMainThread) {
  tool.Init();
  // The refused call must leave the running writer alone, as the entry logged afterwards shows.
  std::thread([&] { EXPECT_THROW(tool.Init(), InvalidOperationError); }).join();
  tool.HandleLog("one", "s", LogKind::Log);
  tool.OnDestroy();
  EXPECT_EQ(File(),
            "\xEF\xBB\xBF"
            "0.[2026-03-05 14:07:09][Log]one\ns\n");
}

TEST_F(Logging, AMissingTextIsEmptyExceptForAnError) {
  const char* const missing = nullptr;
  GameLog::Log(missing);
  GameLog::LogWarning(missing);
  GameLog::LogError(missing);
  GameLog::Assert(false, missing);
  // Errors and exceptions given directly to the tool need a text. GameLog adds its arrow first, so
  // its own null messages get through. The two refused calls use no number, which makes the
  // warning entry 3.
  EXPECT_THROW(tool.HandleLog(missing, "s", LogKind::Error), ArgumentError);
  EXPECT_THROW(tool.HandleLog(missing, "s", LogKind::Exception), ArgumentError);
  tool.HandleLog(missing, missing, LogKind::Warning);
  tool.Init();
  tool.OnDestroy();
  EXPECT_THAT(File(), HasSubstr("2.[2026-03-05 14:07:09][Error]---->\n"));
  EXPECT_THAT(File(), testing::EndsWith("3.[2026-03-05 14:07:09][Warning]\n\n"));
  EXPECT_THAT(Log(), testing::IsSupersetOf<testing::Matcher<std::string>>(
                         {"I ---->", "W ---->", "E ---->", StartsWith("E 断言失败!---->")}));
}

TEST(QuarEngineLog, DropsMessagesUntilAHandlerIsInstalledAndThenCallsEachInTurn) {
  std::vector<std::string> heard;
  // Recording console lines as well proves that a message without a handler does not fall back to
  // the console.
  Console::SetSink([&](Console::Level, std::string_view line) { heard.emplace_back(line); });
  QuarEngineLog::LogError("nobody hears this");
  QuarEngineLog::AddHintMsg("nor this");
  EXPECT_THAT(heard, IsEmpty()) << "not even the console";

  QuarEngineLog::sLogHandler = [&](const std::string& message, QuarLogType type) {
    heard.push_back("first " + message + std::to_string(static_cast<int>(type)));
  };
  // Plain assignment replaces the handlers, while += adds one that runs after those already there.
  QuarEngineLog::sLogHandler += [&](const std::string& message, QuarLogType) { heard.push_back("second " + message); };
  QuarEngineLog::sHintMsgHandler = [&](const std::string& message) { heard.push_back("hint " + message); };
  QuarEngineLog::Log("a");
  // Log and LogInfo share type 0; warnings have type 1 and errors type 2.
  QuarEngineLog::LogInfo("b");
  QuarEngineLog::LogWarn("c");
  QuarEngineLog::LogError("d");
  QuarEngineLog::AddHintMsg("e");
  EXPECT_THAT(heard, ElementsAre("first a0", "second a", "first b0", "second b", "first c1", "second c", "first d2",
                                 "second d", "hint e"));

  QuarEngineLog::sLogHandler = [](const std::string&, QuarLogType) { throw IoError("handler"); };
  EXPECT_THROW(QuarEngineLog::LogInfo("f"), IoError);
  // The sink refers to a local vector, so it is removed before that vector goes away.
  Console::SetSink(nullptr);
}

}  // namespace
}  // namespace quar::test
