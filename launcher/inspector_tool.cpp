#include "launcher/inspector_tool.h"

#include "core/game_log.h"
#include "launcher/utility.h"
#include "platform/engine/device.h"
#include "platform/engine/engine.h"
#include "platform/engine/preferences.h"

namespace quar {
namespace {

constexpr std::chrono::milliseconds kQuickPress(200);
constexpr int kPressesToOpen = 5;
constexpr float kLeftHandleGap = 10;

float StoredWidth(const char* key) {
  const int width = Preferences::GetInt(key, 300);
  return static_cast<float>(width >= 200 && width <= 900 ? width : 200);
}

Handle<UiButton> ButtonOn(const Handle<UiRect>& rect) {
  return rect ? rect->Owner()->GetComponent<UiButton>() : nullptr;
}

}  // namespace

bool InspectorTool::IsNeedShowTool = false;

Handle<UiRect> InspectorTool::FindRect(const std::string& path) const {
  return std::dynamic_pointer_cast<UiRect>(Owner()->Node()->Find("Content/InsContent/" + path));
}

void InspectorTool::OnBegin() {
  GameLog::Log("--call InspectorTool.Start----");
  mHieTrans = FindRect("HierarchyPanel");
  mInsTrans = FindRect("InspectorPanel");
  mLeftDrgTrans = FindRect("LeftDrg");
  mRightDrgTrans = FindRect("InspectorPanel/SizeDrag");

  const auto bind = [this](const Handle<UiButton>& button, void (InspectorTool::*handler)()) {
    if (button) button->clicked += {HandleOf(this), handler};
  };
  bind(ButtonOn(mLeftDrgTrans), &InspectorTool::OnClkLeftDrgBtn);
  bind(ButtonOn(mRightDrgTrans), &InspectorTool::OnClkRightDrgBtn);
  bind(mCloseButton, &InspectorTool::OnClkCloseBtn);
  bind(mOpenButton, &InspectorTool::OnClkOpenBtn);

  CheckIsNeedOpen();
  UpdateCtrlInfo(true);
}

void InspectorTool::CheckIsNeedOpen() {
  const RunningPlatform platform = Engine::Settings().platform;
  GameLog::Log("--call InspectorTool.CheckIsNeedOpen----platform=" + quar::ToString(platform));
  if (Preferences::GetInt(Key_IsNeedShow) == 1 || Utility::sInternal == "1" ||
      platform == RunningPlatform::WindowsPlayer) {
    IsNeedShowTool = true;
  }
  GameLog::Log("--call InspectorTool.CheckIsNeedOpen----IsNeedShowTool=" + NumberText(IsNeedShowTool));
}

void InspectorTool::OnCheckInspectorOpenMsg() {
  CheckIsNeedOpen();
  UpdateCtrlInfo();
}

void InspectorTool::UpdateCtrlInfo(bool isSetDrag) {
  if (!IsAlive(mInspectorNode) || !IsAlive(mExtNode)) return;
  mExtNode->SetActive(IsNeedShowTool);
  if (!IsNeedShowTool || !IsAlive(mHieTrans) || !IsAlive(mInsTrans)) return;

  mHieTrans->size.x = StoredWidth(Key_HieWidth);
  mInsTrans->size.x = StoredWidth(Key_InsWidth);
  if (!isSetDrag || !IsAlive(mLeftDrgTrans) || !IsAlive(mRightDrgTrans)) return;
  mLeftDrgTrans->SetAnchoredPosition({mHieTrans->size.x + kLeftHandleGap, mLeftDrgTrans->AnchoredPosition().y});
  mRightDrgTrans->SetAnchoredPosition({-mInsTrans->size.x, mRightDrgTrans->AnchoredPosition().y});
}

void InspectorTool::OnFrame() {
  if (IsNeedShowTool && !mIsCurShow && Pointer::WentDownThisFrame()) CheckClick();
}

void InspectorTool::CheckClick() {
  if (!IsAlive(mInspectorNode)) return;
  const LocalTime now = Clock::LocalNow();
  const auto last = std::exchange(mLastClickTime, now);
  if (!last || now - *last > kQuickPress) {
    mClkNum = 1;
    return;
  }
  GameLog::Log("--call InspectorTool.Click--------click=" + NumberText(++mClkNum));
  if (mClkNum < kPressesToOpen) return;
  GameLog::Log("--call InspectorTool.Click----open----");
  mClkNum = 0;
  OnClkOpenBtn();
}

void InspectorTool::OnClkOpenBtn() {
  if (!IsAlive(mInspectorNode) || mIsCurShow) return;
  mIsCurShow = true;
  mInspectorNode->SetActive(true);
  UpdateCtrlInfo(true);
}

void InspectorTool::OnClkCloseBtn() {
  if (!IsAlive(mInspectorNode) || !mIsCurShow) return;
  mIsCurShow = false;
  mInspectorNode->SetActive(false);
}

void InspectorTool::OnClkLeftDrgBtn() { StoreWidth(Key_HieWidth, mLeftDrgTrans, kLeftHandleGap); }
void InspectorTool::OnClkRightDrgBtn() { StoreWidth(Key_InsWidth, mRightDrgTrans, 0); }

void InspectorTool::StoreWidth(const char* key, const Handle<UiRect>& handle, float gap) {
  if (!IsAlive(handle) || !mIsCurShow) return;
  Preferences::SetInt(key, Truncate<int>(std::abs(handle->AnchoredPosition().x) - gap));
  UpdateCtrlInfo();
}

}  // namespace quar
