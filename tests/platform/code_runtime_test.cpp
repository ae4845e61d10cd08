#include "platform/system/code_runtime.h"

#include "core/singleton.h"
#include "platform/base/process_wide.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

/// The test module names one alike.
struct FileOwner {};

TEST(CodeRuntime, ModulesInARowEachRunAndSeeTheHostsSingletons) {
  for (const int number : {1, 2, 1}) {
    const CodeModule loaded = CodeRuntime::LoadModule(TestModule(number));
    EXPECT_NE(loaded.FindSymbol("QuarModuleInit"), nullptr);
  }
  // The modules are built with hidden visibility, as a game's are, and so have type_info copies of their own.
  EXPECT_THAT(Singleton<std::vector<int>>::Instance(), ElementsAre(1, 2, 1));
  EXPECT_THAT((ProcessWide<std::vector<int>, FileOwner>()), IsEmpty());
}

TEST(CodeRuntime, RefusesWhatIsNotAWholeModule) {
  const Bytes whole = TestModule(1);
  for (std::size_t size = 0; size < whole.size(); size += 1 + size / 8) {
    EXPECT_THROW(CodeRuntime::LoadModule(ByteView(whole).first(size)), FormatError) << size;
  }
  Bytes otherProcessor = whole;
  otherProcessor[18] ^= 0x40;
  EXPECT_THROW(CodeRuntime::LoadModule(otherProcessor), FormatError);
  EXPECT_THROW(CodeRuntime::LoadModule(Bytes(4096, 'x')), FormatError);

  CodeRuntime::LoadModule(TestModule(2));
  EXPECT_THAT(Singleton<std::vector<int>>::Instance(), ElementsAre(2));
}

}  // namespace
}  // namespace quar::test
