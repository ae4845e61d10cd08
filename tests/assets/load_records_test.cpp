/*
 * Checks the value records around asset loading one at a time: callbacks carried with their
 * arguments, the users a bundle counts, lookup by name and type in a simulated bundle, and the
 * constants for flags and offsets. Each test builds its records by hand and asks them directly,
 * without a loader or a thread.
 */
#include "assets/load_records.h"

#include "assets/asset_bundle_encrypt.h"
#include "assets/cached_asset_bundle_info.h"
#include "example/formats/bundle_writer.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

using LoadRecords = EngineTest;

void Unbound(const Value&, const Args&) { FAIL() << "a callback without a target ran"; }

TEST_F(LoadRecords, OnlyACallbackWithATargetRuns) {
  int sum = 0;
  AsyncLoadData{[&](const Value& obj, const Args& args) { sum += obj.Get<int>() + args[0].Get<int>(); }, {2}}
      .doCallBack(1);
  AsyncLoadData{Unbound, {}}.doCallBack(1);
  AsyncLoadData().doCallBack(1);
  EXPECT_EQ(sum, 3);
}

TEST_F(LoadRecords, ABundleCountsItsLivingUsers) {
  CachedAssetBundleInfo info;
  const auto kept = std::make_shared<int>(1);
  info.AddRefObject(kept);
  EXPECT_EQ(info.GetRefCount(), 0) << "there is no bundle yet";

  info.Bundle = AssetBundle::Open("b", example::WriteBundle({}, 0), 0);
  auto equal = std::make_shared<int>(1);
  const auto object = SceneObject::Create("user");
  // Users count by identity while they live: kept once although added twice, equal beside it
  // although its value is the same, null not at all. The scene object counts once, given as itself
  // or as a Handle, hence 3.
  for (const auto& user : {kept, kept, equal, std::shared_ptr<int>()}) info.AddRefObject(user);
  info.AddRefObject(object);
  info.AddRefObject(Handle<EngineObject>(object));
  EXPECT_EQ(info.GetRefCount(), 3);
  equal.reset();
  object->Destroy();
  EXPECT_EQ(info.GetRefCount(), 1);
  EXPECT_THAT(info.refList, SizeIs(1));

  info.Bundle->Destroy();
  info.AddRefObject(equal = std::make_shared<int>(2));
  EXPECT_EQ(info.GetRefCount(), 1) << "an unloaded bundle counts no new users";
}

TEST_F(LoadRecords, ASimulatedBundlePrefersSceneObjectsForPrefabs) {
  const auto font = std::make_shared<Font>("HERO", Bytes());
  const auto prefab = SceneObject::Create("Hero");
  const SimulateAssetBundle bundle({font, nullptr, prefab});
  EXPECT_EQ(bundle.LoadAsset("hero.x.prefab"), font);
  EXPECT_EQ(bundle.LoadAsset("hero.prefab.x"), prefab);
  EXPECT_EQ(bundle.LoadAsset("hero.prefab", typeid(Font)), prefab);
  EXPECT_EQ(bundle.LoadAsset<PlainAsset>("hero"), font);
  // Names are asked for in lower case. By typeid only the exact type matches, so PlainAsset misses
  // the font that the template form above returns.
  EXPECT_FALSE(bundle.LoadAsset("Hero") || bundle.LoadAsset<Font>("hero.prefab") ||
               bundle.LoadAsset("hero", typeid(PlainAsset)));
  EXPECT_THAT(bundle.LoadAllAssets<PlainAsset>(), ElementsAre(font));
  EXPECT_THAT(bundle.LoadAllAssets(typeid(SceneObject)), ElementsAre(prefab));
  prefab->Destroy();
  EXPECT_EQ(bundle.LoadAsset("hero.prefab"), font);

  const SimulateAssetBundle single(font);
  EXPECT_FALSE(single.LoadAsset("hero") || single.LoadAllAssets());
  EXPECT_THAT(single.LoadAllAssets<Font>(), IsEmpty());
}

TEST(LoadConstants, FlagsCombineAndBundleDataStartsAtItsOffset) {
  EXPECT_EQ(static_cast<int>(LoadOptions::Sync | LoadOptions::LocalPath), 10);
  // Every published bundle file has this many bytes of filler in front.
  EXPECT_EQ(AssetBundleEncrypt::GetDecryptOffset(), 11);
  // Only the low four bits count: 20 gives 4 and -1 gives 15, where a remainder would give -1. The
  // default must be checked before this loop overwrites the static.
  for (const auto& [stored, offset] : {std::pair(20, 4), {-1, 15}, {16, 0}}) {
    AssetBundleEncrypt::mOffset = stored;
    EXPECT_EQ(AssetBundleEncrypt::GetDecryptOffset(), offset) << stored;
  }
}

}  // namespace
}  // namespace quar::test
