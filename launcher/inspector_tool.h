#pragma once

#include <optional>

#include "platform/engine/scene_object.h"
#include "platform/engine/ui_elements.h"
#include "platform/system/clock.h"

namespace quar {

/// Opens and closes a tester's panel that shows the hierarchy beside an inspector, and remembers the widths of the two
/// views. Where the tool is available, five quick presses anywhere open it.
///
/// The scene supplies the panel: the public fields, and under "Content/InsContent" of this object the rectangles
/// "HierarchyPanel", "InspectorPanel", "LeftDrg" and "InspectorPanel/SizeDrag". Whatever is missing is left out.
class InspectorTool : public Script {
 public:
  static constexpr const char* Key_IsNeedShow = "InsTool_IsNeedShowTool";
  static constexpr const char* Key_HieWidth = "InsTool_HieWidth";
  static constexpr const char* Key_InsWidth = "InsTool_InsWidth";

  /// Makes the tool available, for the rest of the run, if the preference asks for it, the build is an internal one or
  /// the game runs on Windows.
  static void CheckIsNeedOpen();
  /// Applies the availability and the stored widths, and with `isSetDrag` puts the handles at those widths.
  void UpdateCtrlInfo(bool isSetDrag = false);

  // For the game, after it has changed the preferences or `Utility::sInternal`.
  void OnCheckInspectorOpenMsg();
  void OnUpdateCtrlMsg() { UpdateCtrlInfo(); }
  void UpdateDragInfo() {}

  static bool IsNeedShowTool;

  Handle<SceneObject> mInspectorNode;  ///< Active while the panel is shown.
  Handle<SceneObject> mExtNode;        ///< Active while the tool is available.
  Handle<UiButton> mCloseButton;
  Handle<UiButton> mOpenButton;

 protected:
  void OnBegin() override;
  void OnFrame() override;

 private:
  Handle<UiRect> FindRect(const std::string& path) const;
  void CheckClick();
  void OnClkOpenBtn();
  void OnClkCloseBtn();
  void OnClkLeftDrgBtn();
  void OnClkRightDrgBtn();
  void StoreWidth(const char* key, const Handle<UiRect>& handle, float gap);

  Handle<UiRect> mHieTrans;
  Handle<UiRect> mInsTrans;
  Handle<UiRect> mLeftDrgTrans;
  Handle<UiRect> mRightDrgTrans;
  bool mIsCurShow = false;
  int mClkNum = 0;
  std::optional<LocalTime> mLastClickTime;
};

}  // namespace quar
