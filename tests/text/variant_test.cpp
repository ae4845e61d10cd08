/*
 * Tests the variants that hold one value each and VarStore, the list that owns and converts them.
 * OneOfEach fills a store with ten kinds in a fixed order, Row applies one operation to each of
 * them, and the results form one line that is compared with a table. The remaining tests cover
 * pooling, null text pointers, copying and identifiers. Destroy returns variants and stores to
 * their pools, so pointer identity, weak pointers and allocation counts show whether they were
 * reused.
 */
#include <fmt/format.h>

#include "platform/engine/scene_object.h"
#include "tests/support/support.h"
#include "text/unique_id.h"
#include "text/var_store.h"

namespace quar::test {
namespace {

/// One variant of each behaviour, each holding something.
struct Variants : EngineTest {
  // The order here fixes the columns of the setter and getter tables, so a new kind belongs at the
  // end unless each row is changed too.
  std::shared_ptr<VarStore> OneOfEach() const {
    auto store = VarStore::CreateVarStore();
    *store + 7 + 7.5 + true + u"7";
    store->AddBytes(Share(BytesOf("7")), false, 0, 0);
    *store + Value(7) + hero + std::uint64_t{7} + Vector3(7) + [] {};
    return store;
  }

  /// One cell for each variant.
  static std::string Row(const VarStore& store, auto cell) {
    std::vector<std::string> cells;
    for (int i = 0; i < store.GetCount(); ++i) {
      try {
        cells.push_back(ToUtf8(TextOf(cell(*store.GetVar(i)))));
      } catch (const InvalidCastError&) {
        // A refused conversion becomes a cell of its own, so the rest of the row is still tested.
        cells.emplace_back("!");
      }
    }
    return fmt::to_string(fmt::join(cells, "|"));
  }

  // Reads a variant back in the form that suits its kind: one component of a vector, whether a
  // delegate is there, and otherwise its text, with none for a missing one. Bytes inside an object
  // are shown by a fixed word.
  static Value Held(const IVar& var) {
    if (var.GetVarType() == VarType::VT_VECTOR3) return var.GetVector3().x;
    if (var.GetVarType() == VarType::VT_DELEGATE) return var.GetDelegate().HasValue();
    if (var.GetVarType() != VarType::VT_OBJECT) return var.GetString().value_or(u"none");
    return var.GetObject().As<SharedBytes>() ? Value("bytes") : var.GetObject();
  }

  Handle<SceneObject> hero = SceneObject::Create("Hero");
};

// Each row starts from a new store, so setters do not affect one another. Setters for identifiers,
// vectors and delegates change just their own column. A boxed 0 sets the number to 1, because for
// an object presence is what counts, while a dead engine object gives 0. Text 1-2 becomes the
// identifier 4294967298, which is 1 * 2^32 + 2.
TEST_F(Variants, EverySetterOnEveryKind) {
  const auto dead = SceneObject::Create("Dead");
  dead->Destroy();
  // Columns: int, double, bool, text, bytes, object, engine object, identifier, vector, delegate.
  const std::vector<std::pair<std::function<void(IVar&)>, const char*>> rows = {
      {[](IVar& v) { v.SetBool(true); }, "1|1|true|true||True||7|0|True"},
      {[](IVar& v) { v.SetByte(1); }, "1|1|true|1||1||7|0|True"},
      {[](IVar& v) { v.SetShort(-2); }, "-2|-2|false|-2||-2||7|0|True"},
      {[](IVar& v) { v.SetInt(2); }, "2|2|false|2||2||7|0|True"},
      {[](IVar& v) { v.SetInt64(4294967297); }, "1|4294967297|false|4294967297||4294967297||7|0|True"},
      {[](IVar& v) { v.SetFloat(0.01F); }, "0|0.009999999776482582|false|0.01||0.01||7|0|True"},
      {[](IVar& v) { v.SetDouble(0.01); }, "0|0.01|true|0.01||0.01||7|0|True"},
      {[](IVar& v) { v.SetDouble(-1e300); }, "-2147483648|-1e+300|false|-1e+300||-1e+300||7|0|True"},
      {[](IVar& v) { v.SetFloat(NAN); }, "0|NaN|false|NaN||NaN||7|0|True"},
      {[](IVar& v) { v.SetString(u"12.5"); }, "0|12.5|false|12.5|12.5|12.5||0|0|True"},
      {[](IVar& v) { v.SetString(u"1-2"); }, "0|0|false|1-2|1-2|1-2||4294967298|0|True"},
      {[](IVar& v) { v.SetWideStr(u"tRue"); }, "0|0|true|tRue|tRue|tRue||7|0|True"},
      {[](IVar& v) { v.SetWideStr(std::nullopt); }, "0|0|false|none||||7|0|True"},
      {[](IVar& v) { v.SetBytes(Share(BytesOf("中b")), true, 1, 1); }, "1|1|true|中b|中b|bytes||7|0|True"},
      {[](IVar& v) { v.SetBytes(Share({}), false, 0, 0); }, "0|0|false|||bytes||7|0|True"},
      {[](IVar& v) { v.SetObject(0); }, "1|1|true|0|!|0||7|0|True"},
      {[](IVar& v) { v.SetObject(nullptr); }, "0|0|false|||||7|0|True"},
      {[&](IVar& v) { v.SetUObject(hero); }, "1|1|true|Hero (SceneObject)||Hero (SceneObject)|Hero|7|0|True"},
      {[&](IVar& v) { v.SetUObject(dead); }, "0|0|false|||Dead (SceneObject)||7|0|True"},
      {[](IVar& v) { v.SetUniqueID(9); }, "7|7.5|true|7|7|7|Hero|9|7|True"},
      {[](IVar& v) { v.SetVector3(Vector3(9)); }, "7|7.5|true|7|7|7|Hero|7|9|True"},
      {[](IVar& v) { v.SetDelegate(Action()); }, "7|7.5|true|7|7|7|Hero|7|7|False"}};
  for (const auto& [set, expected] : rows) {
    EXPECT_EQ(Row(*OneOfEach(), [&set = set](IVar& var) { return set(var), Held(var); }), expected);
  }
}

TEST_F(Variants, EveryGetterOnEveryKind) {
  const auto store = OneOfEach();
  // Getters leave the store as it is, so one store serves all rows. An integer 7 reads as false,
  // unlike the double 7.5 and the text 7. The exclamation marks come from the object column, whose
  // boxed number is neither bytes nor an engine object.
  const std::vector<std::pair<std::function<Value(IVar&)>, const char*>> rows = {
      {&IVar::GetVarType, "2|5|1|6|10|9|13|8|15|16"},
      {[](IVar& v) { return int{v.GetBool()}; }, "0|1|1|1|1|0|1|0|0|0"},
      {&IVar::GetByte, "7|7|1|7|0|0|1|0|0|0"},
      {&IVar::GetShort, "7|7|1|7|0|0|1|0|0|0"},
      {&IVar::GetInt, "7|7|1|7|0|0|1|0|0|0"},
      {&IVar::GetInt64, "7|7|1|7|0|0|1|0|0|0"},
      {&IVar::GetFloat, "7|7.5|1|7|0|0|1|0|0|0"},
      {&IVar::GetDouble, "7|7.5|1|7|0|0|1|0|0|0"},
      {[](IVar& v) { return v.GetWideStr().value_or(u"none"); }, "7|7.5|true|7|7||Hero|7||"},
      {[](IVar& v) { return int{v.GetBytes() != nullptr}; }, "0|0|0|1|1|!|0|0|0|0"},
      {[](IVar& v) { return int{v.GetObject().HasValue()}; }, "0|0|0|0|1|1|0|1|0|0"},
      {[&](IVar& v) { return int{v.GetUObject() == hero}; }, "0|0|0|0|0|!|1|0|0|0"},
      {&IVar::GetUniqueID, "0|0|0|0|0|0|0|7|0|0"},
      {[](IVar& v) { return v.GetVector3().z; }, "0|0|0|0|0|0|0|0|7|0"},
      {[](IVar& v) { return int{v.GetDelegate().HasValue()}; }, "0|0|0|0|0|0|0|0|0|1"}};
  for (const auto& [get, expected] : rows) EXPECT_EQ(Row(*store, get), expected);
}

TEST_F(Variants, WidthsThresholdsAndSharing) {
  EXPECT_EQ(IntVar(300).GetByte(), 44);
  // Too large for an integer, the value is clamped to the largest one; its low 16 bits are all
  // set, which is -1 as a short.
  EXPECT_EQ(FloatVar(1e20F).GetShort(), -1);
  EXPECT_EQ(DoubleVar(1e10).GetInt64(), 10000000000);
  // Text is parsed in the width asked for, so 300 fails as a byte and gives 0, whereas the integer
  // 300 above wraps to 300 - 256 = 44.
  EXPECT_EQ(StringVar(u"300").GetByte(), 0);
  EXPECT_EQ(ByteVar(200).GetShort(), 200);
  EXPECT_EQ(ShortVar(-1).GetInt64(), -1);
  ByteVar byte;
  byte.SetFloat(-1.5F);
  EXPECT_EQ(byte.GetInt(), 255);
  Int64Var wide;
  wide.SetFloat(-1e20F);
  EXPECT_EQ(wide.GetInt64(), std::numeric_limits<std::int64_t>::min());
  // A float this close to zero counts as false, but a double of the same size counts as true.
  EXPECT_FALSE(FloatVar(0.00001F).GetBool());
  EXPECT_TRUE(DoubleVar(0.00001).GetBool());

  const SharedBytes empty = Share({});
  EXPECT_EQ(BytesVar(empty, false, 0, 0).GetBytes(), empty);
  // With the flag set the variant holds its own copy, even of an empty array, and that copy counts
  // as true.
  EXPECT_NE(BytesVar(empty, true, 0, 0).GetBytes(), empty);
  EXPECT_TRUE(BytesVar(empty, true, 0, 0).GetBool());
}

TEST_F(Variants, PoolsHandBackDefaultsAndFreeWhatTheyTurnAway) {
  const auto text = StringVar::CreateVar(std::nullopt);
  text->Destroy();
  // Destroying twice must not pool the variant twice, or the two CreateVar calls below would hand
  // out the same object.
  text->Destroy();
  EXPECT_EQ(StringVar::CreateVar(), text);
  EXPECT_NE(StringVar::CreateVar(), text);
  EXPECT_EQ(text->GetString(), u"");
  IntVar(1).Destroy();

  VarStore store;
  // The pool for delegates keeps six: when the store is cleared, the sixth variant stays alive in
  // the pool and the seventh is freed.
  for (int i = 0; i < 7; ++i) store.AddDelegate([] {});
  const std::weak_ptr sixth = store.GetVar(5);
  const std::weak_ptr seventh = store.GetVar(6);
  store.Clear();
  EXPECT_FALSE(sixth.expired());
  EXPECT_TRUE(seventh.expired());
}

TEST_F(Variants, AWarmStoreOfNumbersAllocatesNothing) {
  const auto use = [] {
    const auto store = VarStore::CreateVarStore();
    *store + 1 + 2.5F + true + std::int64_t{4} + Vector3(1);
    // 2.5 is cut to 2, the int64 gives 4, and index 9 lies past the end and gives 0, so the sum is
    // 6.
    EXPECT_EQ(store->GetInt(1) + store->GetInt(3) + store->GetInt(9), 6);
    store->Destroy();
  };
  // This first round fills the pools, so the counted rounds find everything they need there.
  use();
  EXPECT_EQ(AllocationsOf([&] {
              for (int i = 0; i < 1000; ++i) use();
            }).count,
            0U);
}

TEST_F(Variants, AStoreDestroysOnlyWhatItDrops) {
  VarStore store;
  store + 1 + u"a" + nullptr + 2.5F;
  const auto first = store.GetVar(0);
  // Putting back the variant or the list that the store already holds must not destroy it,
  // although replacing something normally does.
  store.SetVar(0, first);
  store.SetParamsList(store.ParamsList());
  store.SetParamsList(std::move(store.ParamsList()));
  // A setter by index converts the value to the kind already there: slot 0 remains an IntVar and
  // becomes 42. Slot 2 is empty, and SetInt leaves it so.
  store.SetString(0, u"42");
  store.SetInt(2, 1);
  EXPECT_EQ(store.ToString(), u"IntVar,StringVar,,FloatVar,");
  EXPECT_EQ(store.GetInt(0), 42);
  EXPECT_EQ(store.GetString(1), u"a");
  EXPECT_EQ(store.GetString(-1), u"");

  EXPECT_EQ(store.PopVar()->GetFloat(), 2.5F);
  EXPECT_FALSE(store.Remove(3) || first->Destroyed);
  EXPECT_TRUE(store.Remove(0) && first->Destroyed);
}

TEST_F(Variants, ANullTextPointerIsAMissingText) {
  const char16_t* const none = nullptr;
  VarStore store;
  store + none + u"a" + u"b";
  store.AddString(none);
  store.AddWideStr(none);
  store.SetString(1, none);
  store.SetWideStr(2, none);
  EXPECT_EQ(store.ToString(), u"StringVar,StringVar,StringVar,StringVar,WideStrVar,");
  for (int i = 0; i < store.GetCount(); ++i) EXPECT_EQ(store.GetString(i), std::nullopt) << i;

  StringVar text(u"a");
  text.SetString(none);
  EXPECT_FALSE(text.GetString() || text.GetBool());
  EXPECT_FALSE(StringVar::CreateVar(none)->GetString() || WideStrVar(none).GetString());
  IntVar number(1);
  number.SetString(none);
  EXPECT_EQ(number.GetInt(), 0);
}

TEST_F(Variants, ANullTextPointerIsANullObject) {
  const char16_t* const none = nullptr;
  const char* const noSystemText = nullptr;
  VarStore store;
  store + u"a" + 1 + noSystemText;
  store.AddObject(none);
  store.AddObject(u"b");
  // Unlike SetString with a null pointer, which leaves the text missing, a null object turns a
  // text variant into empty text and a number into 0.
  store.SetObject(0, none);
  store.SetObject(1, noSystemText);
  EXPECT_EQ(store.ToString(), u"StringVar,IntVar,ObjectVar,ObjectVar,ObjectVar,");
  EXPECT_EQ(store.GetString(0), u"");
  EXPECT_EQ(store.GetInt(1), 0);
  EXPECT_FALSE(store.GetObject(2).HasValue() || store.GetObject(3).HasValue());
  EXPECT_EQ(store.GetObject(4).Get<std::u16string>(), u"b");

  ObjectVar object(Value(1));
  object.SetObject(none);
  EXPECT_FALSE(object.GetObject().HasValue());
  object.SetObject(u"c");
  EXPECT_EQ(object.GetObject().Get<std::u16string>(), u"c");
  IVar& any = object;
  any.SetObject(noSystemText);
  EXPECT_FALSE(object.GetBool());
  EXPECT_FALSE(ObjectVar::CreateVar(none)->GetObject().HasValue());
}

TEST_F(Variants, OnlyManualDestroyReleasesAManualStore) {
  const auto manual = VarStore::CreateManualVarStore();
  (*manual + 1).Destroy();
  // The store still holds its number, so the Destroy just before had no effect on it.
  EXPECT_EQ(manual->GetCount(), 1);
  manual->ManualDestroy();
  // Once released, a manual store joins the same pool as the others and can come back from
  // CreateVarStore.
  EXPECT_EQ(VarStore::CreateVarStore(), manual);
  (*manual + 1).ManualDestroy();
  EXPECT_EQ(manual->ToString(), u"VarStore");
  EXPECT_FALSE(manual->Destroyed);
}

TEST_F(Variants, StoresCopyByValue) {
  const auto source = OneOfEach();
  VarStore copy;
  *source + std::uint8_t{1} + std::int16_t{2} + std::int64_t{3} + 4.0F + WideStrVar::CreateVar(u"5");
  // Both snapshots come before the empty callable, the bare IVar and the null are added, since
  // Copy leaves those three out.
  const std::string held = Row(*source, Held);
  const std::u16string kinds = source->ToString();
  *source + Callable() + std::make_shared<IVar>() + nullptr;
  copy.Copy(*source);
  EXPECT_EQ(Row(copy, Held), held);
  EXPECT_EQ(copy.ToString(), kinds);
  // The bytes are duplicated, so changing them in one store does not change the other.
  EXPECT_NE(copy.GetBytes(4), source->GetBytes(4));

  // The range covers indexes -1, 0 and 1, and the one outside is skipped, leaving two variants.
  // Appending the store to itself then doubles it to four without running on over its own
  // additions.
  copy.Copy(*source, -1, 3);
  copy.Append(copy);
  EXPECT_EQ(copy.ToString(), u"IntVar,DoubleVar,IntVar,DoubleVar,");
  copy.Copy(copy);
  EXPECT_EQ(copy.GetCount(), 0);
}

TEST_F(Variants, UniqueIdentifiers) {
  std::uint32_t ident = 0;
  std::uint32_t serial = 0;
  UniqueID::ToUInt(UniqueID::ToULong(1, 2), ident, serial);
  EXPECT_EQ(UniqueID::ToULong(1, 2), 4294967298U);
  EXPECT_EQ(std::pair(ident, serial), std::pair(1U, 2U));
  EXPECT_EQ(UniqueID::ToString(UniqueID::FromString(u"4294967295-2")), u"4294967295-2");
  for (const auto* text : {u"12", u"-5", u"1-2-3", u"4294967296-0"}) EXPECT_EQ(UniqueID::FromString(text), 0U);
  // Four malformed texts give 0, but only three of them are logged.
  EXPECT_THAT(Log(), SizeIs(3));
  EXPECT_THAT(Log(), Contains(StartsWith("E [UniqueID]FromString error,val=1-2-3,exception=")));
}

}  // namespace
}  // namespace quar::test
