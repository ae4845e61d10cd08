/*
 * Drives ThreadManager through its three kinds of work: atlas reads from zips, unpacking of asset
 * packs, and heavy calls on a thread of their own. Most tests queue their work first and start the
 * workers with Init afterwards, so that the order of the queue is settled before anything runs.
 * Workers hand finished atlases back through OnThreadEventDone, and ProcessMsg completes them on
 * the test's thread. Callbacks from either side write to the shared list heard, which the tests
 * wait on and compare.
 */
#include "assets/thread_manager.h"

#include <atomic>
#include <filesystem>
#include <thread>

#include <fmt/core.h>
#include <unistd.h>

#include "assets/file_stream_manager.h"
#include "example/formats/atlas_writer.h"
#include "example/formats/pack_writers.h"
#include "platform/base/console.h"
#include "platform/system/file_system.h"
#include "tests/assets/claims.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

using example::WriteAssetPack;
using example::WriteAtlas;
using example::WriteZip;

struct Threads : EngineTest {
  Threads() {
    // The delegate runs on a worker, so it only stores doneCb and hands the event back. The
    // texture is created and the requesters are called later, inside ProcessMsg. Capturing pvr by
    // value keeps the atlas alive until then.
    manager.PVRLoadedDelegate = [this](const std::shared_ptr<PVR>& pvr, const auto& evt, const std::string&) {
      evt->doneCb = [pvr](ThreadEvent& done) {
        pvr->CreateTexture();
        dynamic_cast<LoadPVRThreadEvent&>(done).InvokeCallback(pvr);
      };
      manager.OnThreadEventDone(evt);
    };
  }

  void Load(const std::string& zip, const std::string& entry, int tag = 0) {
    const auto report = [this](const std::shared_ptr<PVR>& pvr, const Args& args) {
      heard.Add(fmt::format("{}:{}", pvr->GetSpriteInfo("")->name, args.at(0).Get<int>()));
    };
    manager.AddPVRLoad(Path(""), zip, "", entry, report, LoadOptions::Default, {tag});
  }

  // The wait comes first so that ProcessMsg finds the finished reads already handed back. A
  // timeout leaves only this function; the calling test goes on.
  void Settle() {
    ASSERT_TRUE(WaitUntil([&] { return manager.pvrLoadEvtDict().empty(); }));
    manager.ProcessMsg();
  }

  // Gives each pack a file of its own, pack0, pack1 and so on, so packs is also the number of
  // packs queued. The outcome reaches heard as "entry progress" lines and a final ok or failed.
  void Unpack(ByteView pack) {
    const std::string name = "pack" + std::to_string(packs++);
    WriteFile(Path(name), pack);
    const auto evt = std::make_shared<ExtractThreadEvent>();
    evt->args = {Path(""), name, ToUtf16(Path("out"))};
    evt->progCb = [this](const std::string& entry, float progress) {
      heard.Add(fmt::format("{} {}", entry, progress));
    };
    evt->finishCb = [this](bool success) { heard.Add(success ? "ok" : "failed"); };
    manager.AddThreadEvent(evt);
  }

  int packs = 0;
  Collected<std::string> heard;
  // Declared last and so destroyed first, while heard, which its callbacks write to, still exists.
  ThreadManager manager;
};

void Unbound(const std::shared_ptr<PVR>&, const Args&) { FAIL() << "a callback without a target ran"; }

TEST_F(Threads, RequestsJoinThePendingReadOfTheirZip) {
  WriteFile(Path("ui.zip"), WriteZip({{"x/a.pvr", WriteAtlas(4, {{"a", {}}})}, {"b.pvr", WriteAtlas(4, {{"b", {}}})}}));
  Load("ui", "a.pvr", 1);
  manager.AddPVRLoad("", "ui", "", "", Unbound, LoadOptions::Default, {});
  manager.AddPVRLoad("", "ui", "", "", [](auto&&...) { throw IoError("boom"); }, LoadOptions::Default, {});
  // This joins the read opened for a.pvr, so its callback gets that atlas and the first request's
  // arguments: a second "a:1", not "b:2". It also shows that the throwing callback before it does
  // not stop the rest.
  Load("ui", "b.pvr", 2);
  manager.Init(2);
  Settle();
  Load("ui.zip", "b.pvr", 3);
  Settle();
  EXPECT_THAT(heard.All(), ElementsAre("a:1", "a:1", "b:3"));
  EXPECT_THAT(Log(),
              ElementsAre("E LoadPVRThreadEvent.InvokeCallback:boom", StartsWith("E LoadPVRThreadEvent.Invoke")));
}

TEST_F(Threads, FailedAtlasReadsAreReleasedAndBadEntriesRefused) {
  const Bytes atlas = WriteAtlas(4, {{"a", {}}});
  WriteFile(Path("ui.zip"), WriteZip({{"good", atlas}, {"empty", {}}, {"cut", ToBytes(Slice(atlas, 0, 80))}}));
  WriteFile(Path("damaged.zip"), "not a zip");
  manager.Init(1);
  // Each of the bad entries gets the pooled buffer that still holds the good one.
  for (const auto& [zip, entry] : {std::pair("ui", "good"),
                                   {"ui", "empty"},
                                   {"ui", "good"},
                                   {"ui", "cut"},
                                   {"ui", "absent"},
                                   {"missing", "good"},
                                   {"damaged", "good"},
                                   {"ui", "empty"}}) {
    Load(zip, entry);
    Settle();
  }
  manager.AddThreadEvent(std::make_shared<ThreadEvent>());
  WriteFile(Path("ui.zip"), WriteZip({{"good", atlas}, {"empty", atlas}}));
  // The entry is sound by now, so only the remembered refusal can stop it. It must be refused
  // before it opens a read: otherwise the next request would join that read and heard would hold 4
  // items instead of 3.
  Load("ui", "empty");
  Load("ui", "good");
  Settle();
  EXPECT_EQ(heard.Size(), 3U) << "an entry once refused stays refused";
  EXPECT_THAT(Log(),
              ElementsAre("E badpvr:ui/empty", StartsWith("E   at "), HasSubstr("outside a size of 80"), testing::_,
                          HasSubstr("cannot open the zip"), testing::_, HasSubstr("not a LoadPVRThreadEvent")));
}

TEST_F(Threads, AnAtlasTakesTheMemoryOfItsRealBytesAndNoMoreThanTheCap) {
  const Bytes atlas = WriteAtlas(4, {{"a", {}}});
  WriteFile(Path("huge.zip"), LyingZip("a.pvr", 1000 << 20, atlas));
  WriteFile(Path("liar.zip"), LyingZip("a.pvr", 200 << 20, atlas));
  manager.Init(1);
  // Both zips declare far more than they hold, 1000 MiB and 200 MiB. The first is refused for its
  // declared size; the second is read, and the memory used must follow its real bytes. Its log
  // line comes last, so both are done when the wait ends.
  const auto growth = PeakGrowthOf([&] {
    Load("huge", "a.pvr");
    Load("liar", "a.pvr");
    ASSERT_TRUE(WaitForLog("E cannot read the zip entry a.pvr: its data does not match"));
  });
  EXPECT_LT(growth, kHonestGrowth);
  EXPECT_EQ(heard.Size(), 0U);
  EXPECT_THAT(manager.badPvrs(), ElementsAre(testing::Pair("huge/a.pvr", true))) << "the liar below the cap was read";
  EXPECT_EQ(CountLogged("E badpvr:huge/a.pvr"), 1);
}

TEST_F(Threads, StoppingDoesNotWaitForAnAtlasToInflate) {
  Bytes atlas = WriteAtlas(4, {{"a", {}}});
  atlas.resize(std::size_t{250} << 20);
  WriteFile(Path("big.zip"), WriteZip({{"a.pvr", atlas}}));
  atlas = {};
  // Waiting for the whole atlas would take all of it at the peak.
  EXPECT_LT(PeakGrowthOf([&] {
              const std::int64_t before = MemoryStatus("VmRSS:");
              Load("big", "a.pvr");
              manager.Init(1);
              // Stopping only after 16 MiB of growth makes sure the read is under way. The limit
              // of 160 MiB leaves slack for what is inflated before the stop takes effect, yet
              // stays below the atlas's 250.
              ASSERT_TRUE(WaitForGrowth(before, std::int64_t{16} << 20));
              manager.OnDestory();
            }),
            std::int64_t{160} << 20);
  // Without this call an atlas handed on by mistake would go unheard and the next check would
  // prove nothing.
  manager.ProcessMsg();
  EXPECT_EQ(heard.Size(), 0U) << "the atlas cut short is not handed on";
  EXPECT_THAT(manager.pvrLoadEvtDict(), IsEmpty());
}

TEST_F(Threads, ACallbackThatAsksForItsOwnZipAgainGetsAReadOfItsOwn) {
  WriteFile(Path("ui.zip"), WriteZip({{"a", WriteAtlas(4, {{"a", {}}})}}));
  std::atomic<int> reads = 0;
  // Callbacks run here directly on the worker, while their read is being finished. A request made
  // from one must not join that read, whose callbacks are already being called, or it would be
  // lost.
  manager.PVRLoadedDelegate = [&](const std::shared_ptr<PVR>& pvr, const auto& evt, const std::string&) {
    ++reads;
    evt->InvokeCallback(pvr);
  };
  std::function<void()> ask;
  ask = [&] {
    manager.AddPVRLoad(Path(""), "ui", "", "a",
                       [&](auto&&...) {
                         heard.Add("called");
                         if (heard.Size() < 3) ask();
                       },
                       LoadOptions::Default, {});
  };
  ask();
  manager.Init(2);
  ASSERT_TRUE(heard.WaitFor(3));
  // The delegate refers to locals that die before the manager does, so the workers have to be done
  // with them here.
  ASSERT_TRUE(WaitUntil([&] { return manager.pvrLoadEvtDict().empty(); }));
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(heard.Size(), 3U);
}

TEST_F(Threads, TheConsoleMayAskAboutABadAtlasFromItsLine) {
  WriteFile(Path("ui.zip"), WriteZip({{"bad", BytesOf("not an atlas")}}));
  // In a process of its own, since a worker that waits for itself could never be stopped.
  const auto askFromTheLine = [this] {
    std::atomic<bool> refused = false;
    // The question comes from the thread that logs, so it would hang if the manager logged while
    // holding the lock that badPvrs needs.
    Console::SetSink([&](Console::Level, std::string_view text) {
      if (text == "badpvr:ui/bad") refused = manager.badPvrs().contains("ui/bad");
    });
    manager.Init(1);
    Load("ui", "bad");
    std::_Exit(WaitUntil([&] { return refused.load(); }) ? 0 : 1);
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(askFromTheLine(), testing::ExitedWithCode(0), "");
}

TEST_F(Threads, WorkersDropWhatIsNotTheirs) {
  const auto heavy = std::make_shared<HeavyFuncThreadEvent>();
  heavy->action = [this] { heard.Add("heavy"); };
  const auto notAPack = std::make_shared<ThreadEvent>();
  notAPack->type = ThreadEventType::ExtractPak;
  manager.AddThreadEvent(heavy);
  manager.AddThreadEvent(notAPack);
  Unpack(WriteAssetPack({{"a", {}}}));
  manager.Init(1);
  ASSERT_TRUE(heard.WaitFor(1));
  EXPECT_THAT(heard.All(), ElementsAre("ok"));
  EXPECT_EQ(CountLogged("not a ExtractThreadEvent"), 1);
}

TEST_F(Threads, HandedBackItemsFinishOnTheMainThreadInOrder) {
  std::jthread([&] {
    for (const std::string name : {"a", "", "b"}) {
      const auto evt = std::make_shared<ThreadEvent>();
      if (!name.empty()) evt->doneCb = [this, name](ThreadEvent&) { heard.Add(name); };
      manager.OnThreadEventDone(evt);
    }
  }).join();
  manager.ProcessMsg();
  EXPECT_THAT(heard.All(), ElementsAre("a", "b"));
}

TEST_F(Threads, UnpackingReportsProgressAndReplacesFiles) {
  WriteFile(Path("out/a"), "a longer old file");
  Unpack(WriteAssetPack({}));
  Unpack(WriteAssetPack({{"a", BytesOf("1")}, {"d/b", Bytes(3 << 20, 'b')}, {"c", {}}, {"e", {}}}));
  Unpack(Hex("47434F44455041434B 0100 10  0300 743F78 02000000 FFFFFFFF  7879"));
  manager.Init(1);
  ASSERT_TRUE(heard.WaitFor(5));
  // Progress is the entry's place over the count, 1/4, 2/4 and 3/4, and the last entry reports
  // only through ok. The pack without entries reports nothing at all, so three packs give two oks.
  EXPECT_THAT(heard.All(), ElementsAre("a 0.25", "d/b 0.5", "c 0.75", "ok", "ok"));
  EXPECT_EQ(ReadText(Path("out/a")) + ReadText(Path("out/d/h")), "1hi");
  EXPECT_TRUE(ReadText(Path("out/d/b")) == std::string(3 << 20, 'b'));
}

TEST_F(Threads, AnUnsoundPackChangesNothing) {
  WriteFile(Path("out/a"), "old");
  const example::PackedFile first = {"a", BytesOf("new")};
  for (const std::string& name : {Path("escaped"), std::string("../escaped"), std::string("d\\..\\..\\escaped")}) {
    Unpack(WriteAssetPack({first, {name, {}}}));
  }
  Bytes negative = WriteAssetPack({first, {"b", {}}});
  // Byte 26 starts the second entry's size: 12 bytes of header, 11 for the first entry (name
  // length 2, name 1, size 4, 4 more), then 2 + 1 for the second's name.
  StoreLittle(&negative[26], -1);
  Unpack(negative);
  const Bytes whole = WriteAssetPack({first, {"b", BytesOf("x")}});
  for (std::size_t size = 0; size < whole.size(); ++size) Unpack(ByteView(whole).first(size));

  manager.Init(3);
  ASSERT_TRUE(heard.WaitFor(static_cast<std::size_t>(packs)));
  EXPECT_THAT(heard.All(), testing::Each("failed"));
  // The marker is 9 bytes long, so the prefixes of 0 to 8 bytes are the 9 that fail without a log
  // line.
  EXPECT_EQ(CountLogged("E the asset pack"), packs - 9) << "only a missing marker goes unlogged";
  EXPECT_EQ(ReadText(Path("out/a")), "old");
  EXPECT_THAT(FilesUnder(Path("")), SizeIs(packs + 1));
}

TEST_F(Threads, UnpackingNeverFollowsALinkOutOfTheFolder) {
  WriteFile(Path("outside/l"), "kept");
  CreateDirectories(Path("out"));
  std::filesystem::create_directory_symlink(Path("outside"), Path("out/sub"));
  std::filesystem::create_symlink(Path("outside/l"), Path("out/l"));
  Unpack(WriteAssetPack({{"l", BytesOf("1")}, {"sub/b", BytesOf("2")}, {"c", BytesOf("3")}}));
  manager.Init(1);
  // A run that wrongly followed the link would bring 3 items, two progress lines and an ok, and so
  // end the wait at once instead of by timeout.
  ASSERT_TRUE(WaitUntil([&] { return CountLogged("E cannot open") > 0 || heard.Size() == 3; }));
  manager.OnDestory();
  EXPECT_THAT(heard.All(), ElementsAre(StartsWith("l 0.333")));
  EXPECT_EQ(CountLogged("E cannot open " + Path("out/sub")), 1);
  EXPECT_THAT(FilesUnder(Path("outside")), ElementsAre("l"));
  EXPECT_EQ(ReadText(Path("outside/l")) + ReadText(Path("out/l")), "kept1")
      << "a link is replaced, not written through";
  EXPECT_FALSE(FileExists(Path("out/c")));
}

TEST_F(Threads, StoppingLeavesNothingOfTheEntryBeingUnpacked) {
  // The data is a hole in the file, so the pack costs the disk nothing; unpacked whole, it would take seconds.
  constexpr std::int32_t kSize = 1 << 30;
  Bytes head = WriteAssetPack({{"big", {}}});
  // The size field lies at 12 bytes of header + 2 of name length + 3 of name = 17. Only the size
  // is changed here; truncate then lengthens the file to match.
  StoreLittle(&head[17], kSize);
  Unpack(head);
  ASSERT_EQ(truncate(Path("pack0").c_str(), std::ssize(head) + kSize), 0);
  manager.Init(1);
  ASSERT_TRUE(WaitUntil([&] {
    const auto files = FilesUnder(Path("out"));
    std::error_code error;
    const auto size = files.size() == 1 ? std::filesystem::file_size(Path("out/" + files[0]), error) : 0;
    return !error && size > 0;
  })) << "the entry is being written";
  manager.OnDestory();
  EXPECT_THAT(FilesUnder(Path("out")), IsEmpty());
  EXPECT_THAT(heard.All(), IsEmpty());
}

TEST_F(Threads, HeavyCallsRunInOrderPastAnError) {
  manager.AddHeavyCall([&] { heard.Add("1"); });
  manager.AddHeavyCall([] { throw 7; });
  manager.AddHeavyCall(nullptr);
  // Queuing from inside a heavy call works only if the queue is not locked while a call runs.
  manager.AddHeavyCall([&] { manager.AddHeavyCall([&] { heard.Add("2"); }); });
  ASSERT_TRUE(heard.WaitFor(2));
  manager.OnDestory();
  EXPECT_FALSE(manager.heavyThread());
  EXPECT_THAT(heard.All(), ElementsAre("1", "2"));
  EXPECT_EQ(CountLogged("unknown type"), 1);
}

TEST_F(Threads, ServeRequestsFromSeveralThreads) {
  for (int zip = 0; zip < 3; ++zip) {
    WriteFile(Path(fmt::format("{}.zip", zip)), WriteZip({{"a", WriteAtlas(4, {{"a", {}}})}}));
  }
  manager.Init(2);
  manager.Init(2);
  {
    std::vector<std::jthread> requesters(4);
    for (auto& requester : requesters) {
      requester = std::jthread([&] {
        for (int i = 0; i < 50; ++i) {
          Load(std::to_string(i % 3), "a");
          manager.AddHeavyCall([&] { heard.Add("heavy"); });
        }
      });
    }
  }
  Settle();
  // 4 threads x 50 rounds give 200 atlas callbacks and 200 heavy calls. Settle waits only for the
  // atlases, so heavy calls may still be running.
  EXPECT_TRUE(heard.WaitFor(400));
}

TEST(ThreadsDeathTest, AProcessMayExitWhileTheyWork) {
  const auto exitWhileBusy = [] {
    // Statics are destroyed in reverse order of construction. Made before the Instance calls, the
    // string outlives any static they construct, and calls still running during exit can read it.
    static const std::string destroyedAtExit(100, 'x');
    FileStreamManager::Instance();
    ThreadManager::Instance().Init(3);
    for (int i = 0; i < 100000; ++i)
      ThreadManager::Instance().AddHeavyCall([] { EXPECT_EQ(destroyedAtExit[99], 'x'); });
    std::exit(0);
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exitWhileBusy(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quar::test
