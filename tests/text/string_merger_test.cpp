#include "text/string_merger.h"

#include "tests/support/support.h"
#include "text/stream_file.h"

namespace quar::test {
namespace {

TEST(StringMerger, RoundsRealsToFourDecimalsAndThenCuts) {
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

TEST(RecycleHelper, KeepsOneMoreThanItsLimitInOrderAndEachOnlyOnce) {
  RecycleHelper pool(2);
  std::vector<std::shared_ptr<RecycleObject>> objects(4);
  for (auto& object : objects) {
    pool.CollectVar(object = std::make_shared<RecycleObject>());
    pool.CollectVar(object);
    pool.CollectVar(nullptr);
  }
  EXPECT_TRUE(objects[2]->Destroyed);
  EXPECT_FALSE(objects[3]->Destroyed);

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
  WriteFile(Path("dump"), "a much longer old text");
  StreamFile file(Path("dump"));
  file.WriteLine(u"中");
  file.WriteLine(u"");
  file.Close();
  EXPECT_EQ(ReadText(Path("dump")), "中\n\n");
  EXPECT_THROW(file.WriteLine(u"late"), InvalidOperationError);
  EXPECT_THROW(StreamFile(Path("missing/dump")), IoError);

  StreamFile(Path("dump")).Close();
  EXPECT_EQ(ReadText(Path("dump")), "");
}

}  // namespace
}  // namespace quar::test
