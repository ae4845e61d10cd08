#pragma once

#include <memory>
#include <string>

#include "platform/engine/value.h"

namespace quar {

/// Calls into the Android side. A `Value` that stands for an Android object releases it when the last copy goes, and a
/// failure on that side is an exception. Main thread only.
///
/// Until a host installs its own, a desktop bridge answers "getVersionCode" with "1.0.1" and logs toasts.
class AndroidBridge {
 public:
  static AndroidBridge& Current();
  static void Install(std::unique_ptr<AndroidBridge> bridge);

  virtual ~AndroidBridge() = default;

  /// The static field "currentActivity" of the player's activity class.
  virtual Value CurrentActivity() = 0;
  virtual Value CallStatic(const std::string& className, const std::string& method, const Args& args) = 0;
  virtual Value Call(const Value& object, const std::string& method, const Args& args) = 0;
};

}  // namespace quar
