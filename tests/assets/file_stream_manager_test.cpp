/*
 * Tests `FileStreamManager`, which carries out file requests on a thread of its own and hands over
 * pack entries when `ProcessMsg` is called. The fixture builds requests, waits for the file thread
 * and gathers what the handlers receive as one string, such as "a.bin= 2/2;done;". The cases cover
 * plain files, scrambled zip packs, damaged and oversized entries, the memory used at the peak,
 * and stopping in the middle of work.
 */
#include "assets/file_stream_manager.h"

#include <thread>

#include <fmt/core.h>

#include "assets/zip_pack.h"
#include "example/formats/pack_writers.h"
#include "platform/base/memory_stream.h"
#include "tests/assets/claims.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

using example::WriteZipPack;
using Request = std::shared_ptr<AsyncFileOperate>;

struct FileThread : EngineTest {
  // Writes when `toWrite` is given, even if it is empty, and reads otherwise. A read starts with
  // "untouched" in its bytes, so a failed one can be told from one that delivered something.
  Request Plain(const std::string& name, const std::optional<std::string>& toWrite = std::nullopt) {
    auto request = std::make_shared<AsyncFileOperate>();
    request->IsRead = !toWrite;
    request->bytes = BytesOf(toWrite.value_or("untouched"));
    request->LoadPath = Path("d/");
    request->resName = name;
    return Finish(request);
  }

  /// Reads `pack` from a file: all of it, or the entry that ends with `wanted`.
  Request PackRequest(ByteView pack, const std::string& wanted = "") {
    WriteFile(Path("pack"), pack);
    auto request = std::make_shared<AsyncFileOperate>();
    request->LoadPath = Path("");
    request->zipName = "pack";
    request->zipReadAll = wanted.empty();
    request->resName = wanted;
    request->progress = [this](AsyncFileOperateCallback& entry) {
      delivered += fmt::format("{}={} {}/{};", entry.resName, AsText(entry.bytes), entry.curNum, entry.maxNum);
    };
    request->callback = [this](AsyncFileOperateCallback&) { delivered += "done;"; };
    return request;
  }

  // Waits for the file thread only. The progress and callback handlers have not run yet when this
  // returns; they wait for `ProcessMsg`.
  Request Finish(Request request) {
    manager.AddFileOperate(request);
    EXPECT_TRUE(WaitUntil([&] { return request->finished.load(); }));
    return request;
  }

  // Runs a request to its end and takes the gathered text, leaving it empty for the next request
  // in the same test.
  std::string Delivered(const Request& request) {
    Finish(request);
    manager.ProcessMsg();
    return std::exchange(delivered, "");
  }

  // The folder entry "d/" is not delivered, so this pack counts as two files.
  const std::vector<example::PackedFile> files = {{"d/", {}}, {"d/xa.bin", BytesOf("1")}, {"a.bin", {}}};
  std::string delivered;
  // Declared last so that it is destroyed first, while `delivered`, which the handlers write to,
  // still exists.
  FileStreamManager manager{1ms};
};

TEST_F(FileThread, WritesAndReadsWholeFiles) {
  Plain("empty", "");
  // Writing no bytes makes no file.
  EXPECT_THAT(FilesUnder(Path("d")), IsEmpty());
  Plain("sub/f", "a long first version");
  // The shorter text replaces the file whole, with no tail of the first version left.
  Plain("sub/f", "12345678");
  EXPECT_EQ(AsText(Plain("sub/f")->bytes), "12345678");
  // `sub/f` is a file, so nothing can be written beneath it.
  EXPECT_EQ(Plain("sub/f/g", "x")->errorcode, 4);

  Plain("short", "1234567");
  // Seven bytes are too few for a read, while the eight above were enough. The request keeps its
  // old bytes.
  const Request tooShort = Plain("short");
  EXPECT_EQ(tooShort->errorcode, 2);
  EXPECT_EQ(AsText(tooShort->bytes), "untouched");
  EXPECT_EQ(AsText(Plain("missing")->bytes), "untouched");
  EXPECT_THAT(Log(), IsEmpty());
}

TEST_F(FileThread, AZipNameIsJoinedToTheLoadPathAsAPath) {
  const auto write = std::make_shared<AsyncFileOperate>();
  write->IsRead = false;
  write->LoadPath = Path("w");
  write->zipName = "sub/f";
  write->resName = "ignored";
  write->bytes = BytesOf("written whole");
  Finish(write);
  EXPECT_EQ(ReadText(Path("w/sub/f")), "written whole");

  const Request pack = PackRequest(WriteZipPack(files));
  // Drops the trailing slash, so the pack is found only if a separator is put between path and
  // name.
  pack->LoadPath.pop_back();
  EXPECT_EQ(Delivered(pack), "d/xa.bin=1 1/2;a.bin= 2/2;done;");
}

TEST_F(FileThread, TheStoredCountDecidesWhenAPackIsComplete) {
  EXPECT_EQ(Delivered(PackRequest(WriteZipPack(files))), "d/xa.bin=1 1/2;a.bin= 2/2;done;");
  // With a stored count of 3 the second file is not the last, and "done" never comes.
  EXPECT_EQ(Delivered(PackRequest(WriteZipPack(files, 3))), "d/xa.bin=1 1/3;a.bin= 2/3;");
  // With a count of 0 every file already reaches the total, so "done" follows each one.
  EXPECT_EQ(Delivered(PackRequest(WriteZipPack(files, 0))), "d/xa.bin=1 1/0;done;a.bin= 2/0;done;");
  // The first entry with a matching ending wins, so "d/xa.bin" is taken before "a.bin". A single
  // entry has no counts and no "done".
  EXPECT_EQ(Delivered(PackRequest(WriteZipPack(files), "a.bin")), "d/xa.bin=1 0/0;");
  // The ending is compared with regard to case.
  EXPECT_EQ(Delivered(PackRequest(WriteZipPack(files), "A.bin")), "");
}

TEST_F(FileThread, ReadsAPackWrittenByHandFromAStream) {
  // The file on disk is empty, so whatever is delivered came from the stream.
  const Request request = PackRequest({});
  request->stream =
      std::make_shared<MemoryStream>(Hex("7FECA4A3ADA7A7A7A7A7A7A786A70B8D347FA5A7A7A7A5A7A7A7A4A7A7A7969797CFCEF7"
                                         "ECA6A5ADA7ADA7A7A7A7A7A7A786A70B8D34F7A5A7A7A7A5A7A7A7A4A7A7A7A7A7A7A7A7"
                                         "A7A7A7A7A7A7A7A7A7969797F7ECA2A1A7A7A7A7A6A7A6A796A7A7A784A7A7A7A7A7A6A7"));
  // A request without a callback still delivers its entry, complete at 1/1.
  request->callback = nullptr;
  EXPECT_EQ(Delivered(request), "100=hi 1/1;");

  Bytes tiny = {1, 2, 3};
  ZipPack::ToggleScramble(tiny);
  EXPECT_EQ(tiny, Hex("A5 A6 A4")) << "all three combined with the key, then bytes 0 and 1 exchanged";
  // One byte longer than the part that is scrambled: byte 1024 stays 00. The 1 at 128 trades
  // places with byte 0, where it becomes 1 ^ A7 = A6.
  Bytes large(1025);
  large[128] = 1;
  ZipPack::ToggleScramble(large);
  EXPECT_EQ((Bytes{large[0], large[128], large[1023], large[1024]}), Hex("A6 A7 A7 00"));
}

TEST_F(FileThread, GoesOnAfterEveryDamagedPack) {
  // Damages one field of the zip's central directory. The pack is unscrambled first and scrambled
  // again after, as `ToggleScramble` undoes itself.
  const auto withDirectoryField = [&](std::size_t field, std::uint32_t value) {
    Bytes pack = WriteZipPack({{"a", Bytes(2000, 'x')}});
    ZipPack::ToggleScramble(pack);
    StoreLittle(&pack[AsText(pack).find("PK\1\2") + field], value);
    ZipPack::ToggleScramble(pack);
    return pack;
  };
  constexpr std::size_t kChecksum = 16;
  constexpr std::size_t kSize = 24;
  // Two packs that are no zips, a wrong checksum, a size one below and one above the real 2000,
  // and a size the stored bytes could never inflate to. Only the last is refused by its size
  // alone.
  const std::vector<Bytes> damaged = {Bytes(1),
                                      Bytes(300),
                                      withDirectoryField(kChecksum, 1),
                                      withDirectoryField(kSize, 1999),
                                      withDirectoryField(kSize, 2001),
                                      withDirectoryField(kSize, 0x7FFFFFFF)};
  for (const Bytes& pack : damaged) EXPECT_EQ(Delivered(PackRequest(pack)), "");
  EXPECT_EQ(CountLogged("E FileStreamManager -> "), std::ssize(damaged));
  EXPECT_EQ(CountLogged("more than the archive can hold"), 1);
  // The same thread still serves an intact pack after all the failures.
  EXPECT_THAT(Delivered(PackRequest(WriteZipPack(files))), HasSubstr("done"));
}

TEST_F(FileThread, AnEntryTakesTheMemoryOfItsRealBytes) {
  Bytes pack = LyingZip("a", 1000 << 20);
  // The number of files follows the zip as two bytes, and is scrambled along with it.
  AppendLittle(pack, std::uint16_t{1});
  ZipPack::ToggleScramble(pack);
  const Request request = PackRequest(pack);
  // The 1000 MiB claim gets past the size check, so the error comes from the data. The peak must
  // still stay near the real bytes, with 125 MiB more allowed for the address sanitizer's shadow.
  EXPECT_LT(PeakGrowthOf([&] { EXPECT_EQ(Delivered(request), ""); }), kHonestGrowth + ShadowOf(1000 << 20));
  EXPECT_EQ(CountLogged("E FileStreamManager -> " + Path("pack") + ": IoError: cannot read the zip entry a: its data"),
            1);
}

TEST_F(FileThread, AnHonestEntryTakesNoMoreThanItsOwnSizeAtThePeak) {
  // Room grown by doubling would copy the first 128 MiB into 256 MiB while it is still held.
  constexpr std::int64_t kSize = std::int64_t{130} << 20;
  if (kShadowOfWrittenBytes) GTEST_SKIP() << "the sanitizer's shadow of the entry outweighs it";
  const Request request = PackRequest(WriteZipPack({{"big", Bytes(kSize, 0)}}));
  // An eighth on top allows 146.25 MiB, far below the 384 MiB that doubling would hold while
  // copying.
  EXPECT_LT(PeakGrowthOf([&] { Finish(request); }), kSize + kSize / 8);
}

TEST_F(FileThread, StoppingDoesNotWaitForAnEntryToInflate) {
  const Request request = PackRequest(WriteZipPack({{"big", Bytes(std::size_t{512} << 20, 0)}}));
  // Replaces the fixture's handler, which would format all the entry's bytes into a string.
  request->progress = [this](AsyncFileOperateCallback& entry) { delivered += entry.resName; };
  // Waiting for the whole entry would take all of it at the peak.
  EXPECT_LT(PeakGrowthOf([&] {
              const std::int64_t before = MemoryStatus("VmRSS:");
              manager.AddFileOperate(request);
              // Makes sure that the entry is being inflated when the stop arrives; stopping
              // earlier would prove nothing.
              ASSERT_TRUE(WaitForGrowth(before, std::int64_t{16} << 20));
              manager.OnDestory();
            }),
            std::int64_t{256} << 20);
  manager.ProcessMsg();
  EXPECT_EQ(delivered, "") << "the entry cut short is not delivered";
}

TEST_F(FileThread, TheFileThreadFreesWhatTheHandlersLeave) {
  const Request request = PackRequest(WriteZipPack({{"big", Bytes(8 << 20, 'x')}}));
  std::size_t size = 0;
  request->progress = [&](AsyncFileOperateCallback& entry) { size = entry.bytes.size(); };
  Finish(request);
  // The handler leaves the 8 MiB in place, yet less than 1 MiB may be freed during `ProcessMsg`.
  EXPECT_LT(AllocationsOf([&] { manager.ProcessMsg(); }).freed, std::size_t{1} << 20);
  EXPECT_EQ(size, std::size_t{8} << 20);
}

TEST_F(FileThread, ResultsSurviveAThrowingHandler) {
  const Request request = PackRequest(WriteZipPack(files));
  // Added after the fixture's handler, so the first entry is already noted when this one throws.
  request->progress += [](AsyncFileOperateCallback& entry) {
    if (entry.curNum == 1) throw IoError("no");
  };
  Finish(request);
  EXPECT_THROW(manager.ProcessMsg(), IoError);
  // The second call goes on after the entry that threw: it is not repeated, and the rest is not
  // lost.
  manager.ProcessMsg();
  EXPECT_EQ(delivered, "d/xa.bin=1 1/2;a.bin= 2/2;done;");
}

TEST_F(FileThread, TakesRequestsFromSeveralThreads) {
  const Request pack = PackRequest(WriteZipPack(files));
  Collected<Request> requests;
  {
    std::vector<std::jthread> requesters;
    for (int thread = 0; thread < 4; ++thread) {
      // `thread` is captured by value because the loop changes it while the thread runs.
      requesters.emplace_back([&, thread] {
        for (int i = 0; i < 5; ++i) {
          auto request = std::make_shared<AsyncFileOperate>();
          request->IsRead = false;
          request->LoadPath = Path(fmt::format("d/{}/", thread));
          request->resName = std::to_string(i);
          request->bytes = BytesOf(fmt::format("{}.{}", thread, i));
          manager.AddFileOperate(request);
          requests.Add(request);
        }
        if (thread == 0) manager.AddFileOperate(pack);
      });
    }
  }
  // `ProcessMsg` is called on every try, as the pack's handlers run nowhere else and "done;" would
  // not arrive without it.
  ASSERT_TRUE(WaitUntil([&] {
    manager.ProcessMsg();
    return std::ranges::all_of(requests.All(), [](const Request& request) { return request->finished.load(); }) &&
           delivered.ends_with("done;");
  }));
  // Four threads with five files each; the pack itself lies outside this folder.
  EXPECT_THAT(FilesUnder(Path("d")), SizeIs(20));
  EXPECT_EQ(ReadText(Path("d/3/4")), "3.4");
}

TEST_F(FileThread, StoppingEndsThePauseAndLeavesTheQueue) {
  // With an hour between requests, a stop that waited out the pause would hang here.
  FileStreamManager slow(1h);
  for (int i = 0; i < 2; ++i) slow.AddFileOperate(std::make_shared<AsyncFileOperate>());
  slow.OnDestory();
  EXPECT_FALSE(slow.thread());
  // At least one of the two requests is left undone rather than worked off before stopping.
  EXPECT_THAT(slow.queue(), Not(IsEmpty()));
}

}  // namespace
}  // namespace quar::test
