/*
 * Checks the static helpers that read and change scene objects through handles, on a chain of
 * root, panel and label in which only the root has no UI rectangle. The tests cover the arithmetic
 * between local, world and anchored positions, the search for nodes and scripts, and handles whose
 * object is gone. The expected values rest on this chain, so a change to the fixture shifts them.
 */
#include "text/engine_api_utils.h"

#include "platform/engine/ui_elements.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

using Api = EngineApiUtils;
using testing::Optional;

struct Tag : Script {};

// The order of the members matters, as each object is the parent of the next.
struct EngineApi : EngineTest {
  Handle<SceneObject> root = SceneObject::Create("root");
  Handle<SceneObject> panel = SceneObject::Create<UiRect>("panel", root);
  Handle<SceneObject> label = SceneObject::Create<UiRect>("label", panel);
};

TEST_F(EngineApi, MovesLiveObjects) {
  Api::SetLocalPosition(root, 1, 2, 3);
  Api::SetScale(root, 2, 2, 2);
  Api::SetPos(panel, 3, 2, 3);
  // The root is at (1, 2, 3) with scale 2, so the world position (3, 2, 3) is (2, 0, 0) away from
  // it and half of that in local units.
  EXPECT_EQ(Api::GetLocalPos(panel), Vector3(1, 0, 0));
  EXPECT_EQ(Api::GetPos(label), Vector3(3, 2, 3));
  Api::SetRotation(root, 0, 0, 2, 0);
  // The local rotation keeps the 2 as given, while the world rotation is read at unit length.
  EXPECT_EQ(Api::GetLocalRotation(root).z, 2);
  EXPECT_EQ(Api::GetRotation(label).z, 1);

  EXPECT_TRUE(Api::SetPivotPos(label, 0, 1) && Api::SetOffsetMin(label, 10, 20) && Api::SetOffsetMax(label, 30, 60));
  // The offsets span 20 by 40, and the pivot (0, 1) is the upper left corner: (10, 20 + 40).
  // Moving it to (0, 0) keeps the size, so the lower corner lands at (0, -40).
  EXPECT_EQ(Api::GetAnchorPos(label), Vector2(10, 60));
  EXPECT_TRUE(Api::SetAnchorPos(label, 0, 0));
  EXPECT_EQ(Api::GetOffsetMin(label), Vector2(0, -40));
  EXPECT_EQ(Api::GetUiRect(label), label->Node());
  EXPECT_FALSE(Api::GetUiRect(root));
  EXPECT_FALSE(Api::SetAnchorPos(root, 1, 1));
  EXPECT_EQ(Api::GetPivotPos(root), Vector2(0));
}

TEST_F(EngineApi, FindsNodesAndScripts) {
  const auto onRoot = root->AddComponent<Tag>();
  const auto onLabel = label->AddComponent<Tag>();
  const auto text = label->AddComponent<UiText>();
  panel->SetActive(false);

  EXPECT_EQ(Api::GetParent(panel), root->Node());
  EXPECT_EQ(Api::GetChild(panel, 0), label->Node());
  EXPECT_THROW(Api::GetChild(panel, 1), OutOfRangeError);
  // An empty path finds no node here, but below it stands for the object itself.
  EXPECT_FALSE(Api::Find(root, ""));
  EXPECT_EQ(Api::SafeGetComponent(root, "panel/label", "UiText"), text);
  EXPECT_EQ(Api::SafeGetComponent(root, "", "Tag"), onRoot);
  EXPECT_FALSE(Api::SafeGetComponent(root, "missing/child", "Tag"));

  EXPECT_THAT(Api::GetParentComponents<Tag>(label), Optional(ElementsAre(onLabel, onRoot)));
  // The flag includes inactive objects. Without it the label drops out, as its parent panel is
  // inactive.
  EXPECT_THAT(Api::GetChildrenComponents<Script>(root, true), Optional(ElementsAre(onRoot, onLabel)));
  EXPECT_THAT(Api::GetChildrenComponents<Tag>(root, false), Optional(ElementsAre(onRoot)));
  // The label has a text of its own, so the single form starts at the parent, unlike the list
  // above, which includes the label.
  EXPECT_FALSE(Api::GetParentComponent<UiText>(label));
}

TEST_F(EngineApi, DeadObjectsReadAsNeutralAndIgnoreWrites) {
  label->AddComponent<Tag>();
  // Destroying the root ends the label too, with no frame in between. The second handle never had
  // an object.
  root->Destroy();
  for (const auto& dead : {label, Handle<SceneObject>()}) {
    Api::SetPos(dead, 1, 1, 1);
    Api::SetLocalRotation(dead, 1, 0, 0, 0);
    EXPECT_EQ(Api::GetScale(dead), Vector3(0));
    EXPECT_EQ(Api::GetRotation(dead), kNoRotation);
    EXPECT_EQ(Api::GetOffsetMax(dead), Vector2(0));
    // Even child 5 gives an empty handle here, where a live object throws for a missing child.
    EXPECT_FALSE(Api::SetPivotPos(dead, 1, 1) || Api::GetParent(dead) || Api::GetUiRect(dead) ||
                 Api::GetChild(dead, 5) || Api::Find(dead, "a"));
    EXPECT_FALSE(Api::SafeGetComponent(dead, "", "Tag") || Api::GetChildrenComponents<Tag>(dead, true));
  }
}

}  // namespace
}  // namespace quar::test
