/*
 * Tests the buffer that text is appended to, the pool that hands such buffers out again, and the
 * file that lines of text are written to. A merger goes back to its pool through Destroy and comes
 * out of CreateMerger emptied, so the tests compare pointers to see reuse. RecycleHelper is also
 * tested alone, with its limit, order and Destroyed flag.
 */
#include "text/string_merger.h"

#include "tests/support/support.h"
#include "text/stream_file.h"

namespace quar::test {
namespace {

TEST(StringMerger, RoundsRealsToFourDecimalsAndThenCuts) {
  // Rounding to four decimals comes first, then the cut to the number asked for: 1.2399 with 2
  // gives 1.23, not 1.24. Zeros at the end go before the cut, so 1.99996 gives 2 but 1.2005 gives
  // 1.20. A minus sign survives the cut, as in -0, but not rounding to zero.
  const std::vector<std::tuple<float, int, const char*>> cases = {{3.14159F, 4, "3.1416"},
                                                                  {100, 4, "100"},
                                                                  {-0.00004F, 4, "0"},
                                                                  {0.0005F, 9, "0.0005"},
                                                                  {-0.5F, 4, "-0.5"},
                                                                  {1.99996F, 4, "2"},
                                                                  {1.2399F, 2, "1.23"},
                                                                  {1.2005F, 2, "1.20"},
                                                                  {12.5F, 0, "12"},
                                                                  {-0.5F, 0, "-0"},
                                                                  {NAN, 4, "NaN"},
                                                                  {-INFINITY, 4, "-Infinity"},
                                                                  {-0x1p70F, 4, "-1180591620717411303424"}};
  for (const auto& [value, decimals, text] : cases) {
    StringMerger merger;
    merger.PushFloat(value, decimals);
    merger.PushChar(u' ');
    merger.PushDouble(value, decimals);
    EXPECT_EQ(ToUtf8(merger.ToString()), std::string(text) + " " + text);
  }
}

TEST(StringMerger, AppendsWithoutAllocating) {
  const auto merger = StringMerger::CreateMerger();
  // Boxed out here so that making the value is not counted among the allocations of the appends.
  const Value boxed = std::numeric_limits<std::uint64_t>::max();
  const auto append = [&] {
    *merger + true + std::int8_t{-128} + u"a longer piece of text" + 2.5 + u'|' + boxed;
    merger->LongToChars(std::numeric_limits<std::int64_t>::min());
  };
  EXPECT_EQ(AllocationsOf(append).count, 0U);
  EXPECT_EQ(merger->ToString(), u"true-128a longer piece of text2.5|18446744073709551615-9223372036854775808");

  merger->Destroy();
  EXPECT_EQ(StringMerger::CreateMerger(), merger);
  EXPECT_EQ(merger->ToString(), u"");
}

TEST(StringMerger, RoundsFloatsInSinglePrecision) {
  // 0.00045F lies just below 0.00045; only single-precision arithmetic carries its fraction up to the next digit.
  StringMerger merger;
  merger.PushFloat(0.00045F, 4);
  merger.PushChar(u' ');
  merger.PushDouble(0.00045F, 4);
  EXPECT_EQ(merger.ToString(), u"0.0005 0.0004");
}

enum class Colour { Red = 3 };

TEST(StringMerger, PushesAHeldValueByItsOwnType) {
  StringMerger merger;
  // An empty value adds nothing between its bars, 0.99996 rounds up to 1, and an enum value is
  // written as its number.
  for (const Value& value :
       {Value(std::int8_t{-128}), Value(std::uint8_t{255}), Value(std::int16_t{-32768}), Value(std::uint16_t{65535}),
        Value(u'x'), Value("ab"), Value(), Value(1.5F), Value(0.99996), Value(Colour::Red)}) {
    merger.PushObject(value);
    merger.PushChar(u'|');
  }
  EXPECT_EQ(merger.ToString(), u"-128|255|-32768|65535|x|ab||1.5|1|3|");
}

TEST(StringMerger, ThePoolKeepsThreeMergersInOrderAndFreesTheRest) {
  std::vector<std::shared_ptr<StringMerger>> mergers;
  // Holding four at once means none of them can still be in the pool, whatever was there before.
  for (int i = 0; i < 4; ++i) mergers.push_back(StringMerger::CreateMerger());
  for (const auto& merger : mergers) {
    merger->PushString(u"old");
    merger->Destroy();
  }
  const std::weak_ptr<StringMerger> fourth = mergers.back();
  // This drops the test's own reference, so the fourth merger expires unless the pool has kept it.
  mergers.pop_back();
  EXPECT_TRUE(fourth.expired());
  for (const auto& merger : mergers) {
    EXPECT_EQ(StringMerger::CreateMerger(), merger);
    EXPECT_EQ(merger->ToString(), u"");
  }
  EXPECT_THAT(mergers, Not(Contains(StringMerger::CreateMerger())));
}

TEST(RecycleHelper, KeepsOneMoreThanItsLimitInOrderAndEachOnlyOnce) {
  RecycleHelper pool(2);
  std::vector<std::shared_ptr<RecycleObject>> objects(4);
  for (auto& object : objects) {
    // Each object is offered twice, followed by null, and the pool must take it at most once. A
    // limit of 2 lets in a third object, because the limit is exceeded only after that one; the
    // fourth is turned away with its flag unset.
    pool.CollectVar(object = std::make_shared<RecycleObject>());
    pool.CollectVar(object);
    pool.CollectVar(nullptr);
  }
  EXPECT_TRUE(objects[2]->Destroyed);
  EXPECT_FALSE(objects[3]->Destroyed);

  // Lowering the limit refuses new objects but does not push out the three already held, which
  // still come out oldest first.
  pool.SetMaxSize(0);
  const auto late = std::make_shared<RecycleObject>();
  pool.CollectVar(late);
  EXPECT_FALSE(late->Destroyed);
  std::vector<std::shared_ptr<RecycleObject>> taken;
  for (std::shared_ptr<RecycleObject> object; pool.AllocateVar(object);) taken.push_back(object);
  EXPECT_THAT(taken, ElementsAre(objects[0], objects[1], objects[2]));
  EXPECT_FALSE(objects[0]->Destroyed);
  EXPECT_THROW(RecycleHelper(-1), ArgumentError);
}

using StreamFiles = EngineTest;

TEST_F(StreamFiles, ReplaceTheOldFileAndRefuseWritesAfterClose) {
  // The old text is longer than the new one, so any of it left behind would show.
  WriteFile(Path("dump"), "a much longer old text");
  StreamFile file(Path("dump"));
  file.WriteLine(u"中");
  file.WriteLine(u"");
  file.Close();
  EXPECT_EQ(ReadText(Path("dump")), "中\n\n");
  EXPECT_THROW(file.WriteLine(u"late"), InvalidOperationError);
  file.Close();
  EXPECT_THROW(StreamFile(Path("missing/dump")), IoError);

  StreamFile(Path("dump")).Close();
  EXPECT_EQ(ReadText(Path("dump")), "");
}

TEST_F(StreamFiles, WriteLongFilesWholeEvenWhenNeverClosed) {
  std::string expected;
  {
    // The inner scope ends without Close, so the destructor has to write out what is still
    // buffered before the file is read.
    StreamFile file(Path("long"));
    for (int i = 0; i < 5000; ++i) {
      file.WriteLine(TextOf(i));
      expected += std::to_string(i) + "\n";
    }
    // A surrogate without its partner has no UTF-8 form and is written as U+FFFD, the bytes EF BF
    // BD.
    file.WriteLine(std::u16string(1, u'\xD800'));
  }
  EXPECT_EQ(ReadText(Path("long")), expected + "\xEF\xBF\xBD\n");
}

}  // namespace
}  // namespace quar::test
