#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "core/hot_fix_markers.h"
#include "core/singleton.h"
#include "platform/engine/value.h"

namespace quar {

enum class HotFixResultType {
  returnOp = 0,    ///< The replaced function returns `result` at once.
  continueOp = 1,  ///< It goes on with its own body.
};

struct HotFixResult {
  /// Always the same object, reset: read a result before asking for the next.
  static std::shared_ptr<HotFixResult> getSharedResult();

  HotFixResultType type = HotFixResultType::continueOp;
  Value result;
};

/// Says which of the game's functions have been replaced after release, and runs their replacements through the
/// runners that the game installs. Reaching a runner that is not installed is an `InvalidOperationError`. Main thread
/// only.
class HotFixManager : public Singleton<HotFixManager> {
 public:
  using InvokeInjectHotFix = std::function<std::shared_ptr<HotFixResult>(int keyIndex, const Args& args)>;
  using CallHotFixFunc = std::function<void(int mId, int subIdx, const Args& args)>;

  static constexpr int hfKeyMainPlayer = 1000;
  static constexpr int hfKeyMainPlayer_PickUpitem = 1;
  static constexpr int hfKeyMainPlayer_ProcessAll = 2;
  static constexpr int hfKeyMainPlayer_ProcessProtection = 3;
  static constexpr int hfKeyMainPalyer_ValidateNormalAttackTarget = 5;
  static constexpr int hfKeyMainPalyer_ValidateAttackTarget = 6;
  static constexpr int hfKeyMainPlayer_ProcessAI = 7;
  static constexpr int hfKeyMainPlayer_ProcessAI_Target = 8;
  static constexpr int hfKeyMainPlayer_ProcessAI_Task = 9;

  // Replacements written as scripts, by the sum of a key and a sub-key.
  static void SetCallHotFixFunc(CallHotFixFunc func);
  /// Replaces the table from JSON such as {"1000": {"1": 0, "7": 0}}. Any other shape is a `FormatError` and a sum
  /// above 16777215 an `OutOfRangeError`; both leave the old table. A negative sum is that error too, but leaves the
  /// new table with the flags that came before it.
  void InitHotFixFuncNames(std::string_view tableStr);
  bool IsHotFix(int mIdx, int subIdx) const;
  void ProcessHotFixFunc(int mIdx, int subIdx, const Args& args) const;

  // Injected replacements, by key. They are switched on only while `IsPlaying`.
  static void SetInvokeInjectHotFix(InvokeInjectHotFix func);
  /// Replaces the flags from a list such as "5,7". A key beyond the table is logged and skipped; a negative or
  /// unreadable one throws, and the flags before it stay.
  static void InitInjectHotFixFuncNames(std::string_view tableStr);
  static bool HasHotFix(int hotfixKey);
  /// Runs the runner, unless the key's flag is set while `IsPlaying` is not. A key outside the table is an
  /// `OutOfRangeError`.
  static std::shared_ptr<HotFixResult> InvokeHotFix(int hotfixKey, const Args& args);

  static bool IsPlaying;
  static std::vector<bool> sInjectHotFixFuncs;

 protected:
  static constexpr int sMaxNum = 1024 * 1024;
};

}  // namespace quar
