/*
 * Exercises the text conversions, number parsing, delegates, values and the worker thread that
 * other code builds on. Much of it pins down the edges: malformed text, numbers out of range, null
 * pointers, and targets that go away while a delegate still refers to them. The UTF-8 decoder is
 * also compared with ICU on generated input.
 */
#include <atomic>
#include <random>

#include <unicode/ustring.h>

#include "platform/engine/texture.h"
#include "platform/engine/value.h"
#include "platform/system/delegate.h"
#include "platform/system/worker.h"
#include "platform/text/number_text.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

TEST(Unicode, ReplacesWhatTheOtherFormCannotHold) {
  EXPECT_EQ(ToUtf16("a中😀"), u"a中😀");
  EXPECT_EQ(ToUtf8(u"a中😀"), "a中😀");
  // A stray byte and a sequence cut off after two of its three bytes each give one replacement.
  EXPECT_EQ(ToUtf16("a\xFFz\xE4\xB8"), u"a\uFFFDz\uFFFD");
  EXPECT_EQ(ToUtf8(std::u16string{0xD800, u'a', 0xDC00}), "\uFFFDa\uFFFD");
  // The bytes are little-endian. The unpaired surrogate is kept as it is, and the odd byte left at
  // the end becomes a replacement.
  EXPECT_EQ(FromUtf16Bytes(Hex("00 D8 41")), (std::u16string{0xD800, 0xFFFD}));
  EXPECT_EQ(LowerCase("UI/Ärger.PNG"), "ui/ärger.png");
}

TEST(Unicode, GivesOneReplacementForEachMaximalIllFormedSubpart) {
  const std::u16string r(1, 0xFFFD);
  // Bytes that could begin a valid sequence share one replacement, others get one each. So E0 A0
  // gives one, but ED A0 80 gives three, as A0 cannot follow ED.
  const auto n = [](std::size_t count) { return std::u16string(count, 0xFFFD); };
  // The Unicode Standard's examples, then the single cases of each range.
  const std::vector<std::pair<const char*, std::u16string>> cases = {
      {"61 F1 80 80 E1 80 C2 62 80 63 80 BF 64", u"a" + n(3) + u"b" + r + u"c" + n(2) + u"d"},
      {"C0 AF E0 80 BF F0 81 82 41", n(8) + u"A"},
      {"ED A0 80 ED BF BF ED AF 41", n(8) + u"A"},
      {"F4 91 92 93 FF 41 80 BF 42", n(5) + u"A" + n(2) + u"B"},
      {"E1 80 E2 F0 91 92 F1 BF 41", n(4) + u"A"},
      {"61 F5 BB A4 62", u"a" + n(3) + u"b"},
      {"ED A0 80", n(3)},
      {"C0 AF", n(2)},
      {"E0 A0", r},
      {"F0 90 80", r},
      {"C2 80 DF BF E0 A0 80 ED 9F BF EE 80 80 EF BF BD", u"\u0080\u07FF\u0800\uD7FF\uE000\uFFFD"},
      {"F0 90 80 80 F4 8F BF BF 00", std::u16string(u"\U00010000\U0010FFFF\0", 5)},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(ToUtf16(AsText(Hex(bytes))), text) << bytes;

  // ICU replaces in the same way. Short runs of bytes near the sequence boundaries meet every case.
  const std::array<std::uint8_t, 16> interesting = {0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                                    0xC1, 0xC2, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5};
  // The fixed seed gives the same input on every run, so a failure can be repeated.
  std::mt19937 random(1);
  for (int round = 0; round < 100000; ++round) {
    std::string bytes(random() % 8, '\0');
    for (char& byte : bytes) byte = static_cast<char>(interesting[random() % interesting.size()]);
    // Large enough, since no UTF-8 byte yields more than one UTF-16 unit. ICU then may lack room
    // for a terminator, which is only a warning and passes U_SUCCESS.
    std::u16string expected(bytes.size(), u'\0');
    std::int32_t length = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strFromUTF8WithSub(expected.data(), static_cast<std::int32_t>(expected.size()), &length, bytes.data(),
                         static_cast<std::int32_t>(bytes.size()), 0xFFFD, nullptr, &error);
    ASSERT_TRUE(U_SUCCESS(error));
    expected.resize(static_cast<std::size_t>(length));
    ASSERT_EQ(ToUtf16(bytes), expected) << testing::PrintToString(bytes);
  }
}

TEST(NumberText, ParsesStrictly) {
  EXPECT_EQ(Parse<int>(" +42\t"), 42);
  EXPECT_EQ(Parse<int>("-2147483648"), std::numeric_limits<int>::min());
  EXPECT_EQ(Parse<unsigned>("-0"), 0U);
  EXPECT_EQ(Parse<float>("-1.5e2"), -150.0F);
  // A number too small for a float becomes zero, while one too large throws.
  EXPECT_EQ(Parse<float>("1e-60"), 0.0F);
  for (const char* text : {"", " ", "-", "+-1", "--1", "1 2", "0x10", "1.0", "1,000"}) {
    EXPECT_THROW(Parse<int>(text), FormatError) << text;
  }
  EXPECT_THROW(Parse<int>("2147483648"), OverflowError);
  // Well-formed but out of range, so this is an overflow and not a format error; "-0" above is in
  // range.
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
  // Removes the second counter in the middle of a call. That call still reaches it, as the list
  // was fixed at the start, so it gets the 1 but not the 10. Removing it again in the second call
  // does nothing.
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
  // Shows that the delegate does not keep its target alive; the call after that does nothing.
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
  // The shared pointer still holds the object, but Destroy alone is enough to stop the calls, so
  // the total stays 3.
  object->Destroy();
  addToObject(3);
  EXPECT_EQ(object->total, 3);
}

TEST(Value, HoldsEachKindInOneForm) {
  EXPECT_EQ(Value("abc").Get<std::string>(), "abc");
  EXPECT_EQ(*Value(Hex("01")).Get<SharedBytes>(), Hex("01"));
  EXPECT_FALSE(Value(Handle<Texture>()).HasValue());
  // Numbers are not converted: an int must be asked for as an int.
  EXPECT_THROW(Value(1).Get<float>(), InvalidCastError);

  const Value font = std::make_shared<Font>("Serif", Bytes());
  EXPECT_TRUE(font.AsObject<Font>());
  EXPECT_FALSE(font.AsObject<Texture>());
  EXPECT_EQ(font.ToString(), u"Serif (Font)");
  EXPECT_EQ(Value(RunningPlatform::Android).ToString(), u"Android");
}

TEST(Value, HoldsNothingForANullTextPointer) {
  // A standard string must not be built from a null pointer, so the value stays empty and TextOf
  // gives empty text.
  const char* const none = nullptr;
  const char16_t* const noText = nullptr;
  EXPECT_FALSE(Value(none).HasValue());
  EXPECT_FALSE(Value(noText).HasValue());
  EXPECT_EQ(Value(u"你").Get<std::u16string>(), u"你");
  EXPECT_EQ(TextOf(noText), u"");
  EXPECT_EQ(TextOf(none), u"");
}

using Workers = EngineTest;

TEST_F(Workers, GoOnAfterAnErrorAndStopInTheMiddleOfAPause) {
  std::atomic<int> turns = 0;
  {
    const Worker worker([&](const std::stop_token&) {
      // The first turn fails and must be followed by a second, which asks for a pause of an hour.
      // Leaving the block destroys the worker and has to cut that pause short, or the test would
      // last as long.
      if (++turns == 1) throw IoError("first turn");
      return 1h;
    });
    ASSERT_TRUE(WaitUntil([&] { return turns == 2; }));
  }
  EXPECT_EQ(CountLogged("E IoError: first turn"), 1);
}

}  // namespace
}  // namespace quar::test
