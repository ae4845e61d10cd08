#include "core/singleton.h"
#include "launcher/dictionary_ex.h"
#include "launcher/hot_fix_manager.h"
#include "launcher/new_core_loader.h"
#include "platform/text/unicode.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

TEST(CodeContainers, RoundTripAndLoad) {
  EXPECT_EQ(NewCoreLoader::GetMd5(AsBytes("abc")), "90150983CD24FB0D6963F7D28E17F72");
  Bytes code = TestModule(1);
  Bytes container;
  NewCoreLoader::EncodeDllFile(code, container);
  EXPECT_EQ(code.back(), 0x7F) << "the code is left reversed";
  EXPECT_TRUE(NewCoreLoader::LoadDllFile(container));
  EXPECT_THAT(Singleton<std::vector<int>>::Instance(), ElementsAre(1));
}

TEST(CodeContainers, NoticeDamage) {
  const Bytes container = Hex("10000000 03000000 1D 900150983CD24FB0D6963F7D28E17F72 636261 EE");
  const auto decodeWith = [&](std::size_t at, std::uint8_t byte) {
    Bytes changed = container;
    changed[at] = byte;
    return NewCoreLoader::DecodeDllFile2(changed);
  };
  EXPECT_EQ(decodeWith(8, 0), BytesOf("abc"));
  EXPECT_FALSE(decodeWith(8, 30) || decodeWith(9, 0) || decodeWith(25, 0) || decodeWith(4, 0) || decodeWith(0, 15));
  EXPECT_THROW(decodeWith(3, 0x80), OutOfRangeError);
  EXPECT_THROW(decodeWith(4, 5), OutOfRangeError);
  EXPECT_FALSE(NewCoreLoader::DecodeDllFile2(Bytes(3)));
  EXPECT_THROW(NewCoreLoader::DecodeDllFile2(Bytes(8)), OutOfRangeError);
}

using OrderedDictionaries = EngineTest;

TEST_F(OrderedDictionaries, RememberTheOrderOfTheirKeys) {
  DictionaryEx<std::string, int> dictionary(std::vector<std::pair<std::string, int>>{{"b", 1}, {"a", 2}, {"c", 3}});
  dictionary.Set("b", 4);
  dictionary.Set("d", 5);
  EXPECT_TRUE(dictionary.Remove(dictionary.Keys()[1]));
  EXPECT_FALSE(dictionary.Remove("a"));
  EXPECT_THROW(dictionary.Add("b", 6), ArgumentError);
  EXPECT_THROW(dictionary["a"], OutOfRangeError);
  EXPECT_THAT(dictionary.Keys(), ElementsAre("b", "c", "d"));
  EXPECT_EQ(std::tuple(dictionary.GetValue(0), dictionary.Indexof("c"), dictionary.GetKey(-1)), std::tuple(4, 1, ""));
  int value = 9;
  EXPECT_FALSE(dictionary.GetTryValue(3, value) || value != 0);

  using ByPointer = DictionaryEx<std::shared_ptr<int>, int>;
  EXPECT_THROW(ByPointer().ContainsKey(nullptr), MissingArgumentError);
  EXPECT_THAT(Log(), ElementsAre("E tkey is null ! check---->"));
}

TEST_F(OrderedDictionaries, FindPositionsByTheKeysOwnEquality) {
  struct AnyCase {
    std::size_t operator()(const std::string& key) const { return std::hash<std::string>()(LowerCase(key)); }
    bool operator()(const std::string& a, const std::string& b) const { return LowerCase(a) == LowerCase(b); }
  };
  DictionaryEx<std::string, int, AnyCase, AnyCase> dictionary(AnyCase{}, AnyCase{});
  dictionary.Add("A", 1);
  EXPECT_THROW(dictionary.Add("a", 2), ArgumentError);
  dictionary.Set("a", 3);
  EXPECT_TRUE(dictionary.ContainsKey("a"));
  EXPECT_EQ(std::tuple(dictionary.Indexof("a"), dictionary.Indexof("A"), dictionary.GetValue(0)), std::tuple(-1, 0, 3));
  EXPECT_THAT(dictionary.Keys(), ElementsAre("A"));
  dictionary.Add("b", 4);
  EXPECT_TRUE(dictionary.Remove("a"));  // The list loses "A", the key as stored, and keeps the table's keys.
  EXPECT_FALSE(dictionary.Remove("a"));
  EXPECT_THAT(dictionary.Keys(), ElementsAre("b"));
  EXPECT_EQ(dictionary.GetValue(0), 4);

  DictionaryEx<int, int> numbers(2);
  numbers.Add(7, 8);
  int key = 5;
  EXPECT_FALSE(numbers.GetTryKey(1, key) || key != 0);
  EXPECT_TRUE(numbers.GetTryValueUnSafe(0, key) && key == 8);
  EXPECT_THROW((DictionaryEx<int, int>(-1)), OutOfRangeError);
}

struct HotFixes : EngineTest {
  HotFixManager& manager = HotFixManager::Instance();
};

TEST_F(HotFixes, TheScriptTableSwitchesOnSums) {
  manager.InitHotFixFuncNames(R"({"1000": {"1": [{"2": 0}], "7": null}, "unread": {}, "0": {"0": 1}})");
  EXPECT_TRUE(manager.IsHotFix(1000, 1) && manager.IsHotFix(1004, 3));
  EXPECT_FALSE(manager.IsHotFix(1000, 2) || manager.IsHotFix(0, 0) || manager.IsHotFix(2147483647, 2147483647));
  EXPECT_THROW(manager.ProcessHotFixFunc(1000, 7, {}), InvalidOperationError);

  std::vector<int> ran;
  HotFixManager::SetCallHotFixFunc([&](int key, int subKey, const Args&) { ran.insert(ran.end(), {key, subKey}); });
  manager.ProcessHotFixFunc(1000, 6, {});
  manager.ProcessHotFixFunc(1000, 7, {});
  EXPECT_THAT(ran, ElementsAre(1000, 7));
}

TEST_F(HotFixes, MalformedUtf8InTheScriptTableIsReadNotRefused) {
  manager.InitHotFixFuncNames("{\"1\": {\"2\": \"\xC0\xAF\"}}");
  EXPECT_TRUE(manager.IsHotFix(1, 2));
}

TEST_F(HotFixes, ABadScriptTableLeavesTheOldOne) {
  manager.InitHotFixFuncNames(R"({"16777210": {"5": 0}})");
  for (const char* table : {"{", "[]", "5", R"({"1": 2})", R"({"1": []})", R"({"x": {"1": 0}})"}) {
    EXPECT_THROW(manager.InitHotFixFuncNames(table), FormatError) << table;
  }
  for (const char* table :
       {R"({"16777210": {"6": 0}})", R"({"2147483647": {"2147483647": 0}})", R"({"1": {"9999999999": 0}})"}) {
    EXPECT_THROW(manager.InitHotFixFuncNames(table), OutOfRangeError) << table;
  }
  EXPECT_TRUE(manager.IsHotFix(16777215, 0));

  EXPECT_THROW(manager.InitHotFixFuncNames(R"({"9": {"1": 0, "-10": 0, "0": 0}})"), OutOfRangeError);
  EXPECT_TRUE(manager.IsHotFix(10, 0) && !manager.IsHotFix(9, 0) && !manager.IsHotFix(16777215, 0));
}

TEST_F(HotFixes, TheInjectedTableCountsOnlyWhilePlaying) {
  HotFixManager::InitInjectHotFixFuncNames("5,,1048576,1048575");
  EXPECT_THAT(Log(), ElementsAre("E 1048576injectHotFixFuncs 索引过大,超出了1024*1024---->"));
  HotFixManager::SetInvokeInjectHotFix([](int key, const Args&) {
    auto result = HotFixResult::getSharedResult();
    result->result = key;
    return result;
  });
  EXPECT_FALSE(HotFixManager::HasHotFix(5) || HotFixManager::InvokeHotFix(5, {}));
  EXPECT_EQ(HotFixManager::InvokeHotFix(6, {})->result.Get<int>(), 6);
  EXPECT_FALSE(HotFixResult::getSharedResult()->result.HasValue());

  HotFixManager::IsPlaying = true;
  EXPECT_TRUE(HotFixManager::HasHotFix(1048575) && HotFixManager::InvokeHotFix(5, {}));
  EXPECT_THROW(HotFixManager::InvokeHotFix(-1, {}), OutOfRangeError);
  EXPECT_THROW(HotFixManager::InitInjectHotFixFuncNames("7,x"), FormatError);
  EXPECT_TRUE(HotFixManager::HasHotFix(7) && !HotFixManager::HasHotFix(5));
}

}  // namespace
}  // namespace quar::test
