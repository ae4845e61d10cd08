#include <atomic>

#include "platform/delegate.h"
#include "platform/number_text.h"
#include "platform/texture.h"
#include "platform/value.h"
#include "platform/worker.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

TEST(Unicode, ReplacesWhatTheOtherFormCannotHold) {
  EXPECT_EQ(ToUtf16("a中😀"), u"a中😀");
  EXPECT_EQ(ToUtf8(u"a中😀"), "a中😀");
  EXPECT_EQ(ToUtf16("a\xFFz\xE4\xB8"), u"a\uFFFDz\uFFFD");
  EXPECT_EQ(ToUtf8(std::u16string{0xD800, u'a', 0xDC00}), "\uFFFDa\uFFFD");
  EXPECT_EQ(FromUtf16Bytes(Hex("00 D8 41")), (std::u16string{0xD800, 0xFFFD}));
  EXPECT_EQ(LowerCase("UI/Ärger.PNG"), "ui/ärger.png");
}

TEST(NumberText, ParsesStrictly) {
  EXPECT_EQ(Parse<int>(" +42\t"), 42);
  EXPECT_EQ(Parse<int>("-2147483648"), std::numeric_limits<int>::min());
  EXPECT_EQ(Parse<unsigned>("-0"), 0U);
  EXPECT_EQ(Parse<float>("-1.5e2"), -150.0F);
  EXPECT_EQ(Parse<float>("1e-60"), 0.0F);
  for (const char* text : {"", " ", "-", "+-1", "--1", "1 2", "0x10", "1.0", "1,000"}) {
    EXPECT_THROW(Parse<int>(text), FormatError) << text;
  }
  EXPECT_THROW(Parse<int>("2147483648"), OverflowError);
  EXPECT_THROW(Parse<std::uint64_t>("-1"), OverflowError);
  EXPECT_THROW(Parse<float>("1e60"), OverflowError);
  EXPECT_THROW(Parse<float>("--1"), FormatError);
}

struct Counter {
  void Add(int amount) { total += amount; }
  int total = 0;
};

TEST(Delegate, RemovesByIdentityAndCallsASnapshot) {
  using Handler = Delegate<void(int)>;
  Counter first;
  Counter second;
  Handler all;
  const Handler leaving = [&](int) { all -= {&second, &Counter::Add}; };
  all += leaving;
  all += {&first, &Counter::Add};
  all += {&second, &Counter::Add};

  all(1);
  all(10);
  EXPECT_EQ(first.total, 11);
  EXPECT_EQ(second.total, 1);

  all -= leaving;
  all -= {&first, &Counter::Add};
  EXPECT_FALSE(all);
}

struct CountingObject : EngineObject, Counter {};

TEST(Delegate, DoesNotCallATargetThatIsGoneOrDestroyed) {
  auto counter = std::make_shared<Counter>();
  const std::weak_ptr watch = counter;
  const Delegate<void(int)> add(counter, &Counter::Add);
  add(2);
  EXPECT_EQ(counter->total, 2);
  counter.reset();
  EXPECT_TRUE(watch.expired());
  add(2);

  const auto object = std::make_shared<CountingObject>();
  const Delegate<void(int)> addToObject(object, &CountingObject::Add);
  addToObject(3);
  object->Destroy();
  addToObject(3);
  EXPECT_EQ(object->total, 3);
}

TEST(Value, HoldsEachKindInOneForm) {
  EXPECT_EQ(Value("abc").Get<std::string>(), "abc");
  EXPECT_EQ(*Value(Hex("01")).Get<SharedBytes>(), Hex("01"));
  EXPECT_FALSE(Value(Handle<Texture>()).HasValue());
  EXPECT_THROW(Value(1).Get<float>(), InvalidCastError);

  const Value font = std::make_shared<Font>("Serif", Bytes());
  EXPECT_TRUE(font.AsObject<Font>());
  EXPECT_FALSE(font.AsObject<Texture>());
  EXPECT_EQ(font.ToString(), u"Serif (Font)");
  EXPECT_EQ(Value(RunningPlatform::Android).ToString(), u"Android");
}

using Workers = EngineTest;

TEST_F(Workers, GoOnAfterAnErrorAndStopInTheMiddleOfAPause) {
  std::atomic<int> turns = 0;
  {
    const Worker worker([&](const std::stop_token&) {
      if (++turns == 1) throw IoError("first turn");
      return 1h;
    });
    ASSERT_TRUE(WaitUntil([&] { return turns == 2; }));
  }
  EXPECT_EQ(CountLogged("E IoError: first turn"), 1);
}

}  // namespace
}  // namespace quar::test
