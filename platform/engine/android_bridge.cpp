#include "platform/engine/android_bridge.h"

#include "platform/base/console.h"
#include "platform/base/process_wide.h"

namespace quar {
namespace {

class DesktopBridge final : public AndroidBridge {
 public:
  Value CurrentActivity() override { return "desktop"; }

  Value CallStatic(const std::string& className, const std::string& method, const Args& /*args*/) override {
    if (method != "getVersionCode") throw InvalidOperationError("the desktop has no " + className + "." + method);
    return "1.0.1";
  }

  Value Call(const Value& /*object*/, const std::string& method, const Args& args) override {
    if (method != "showToast" || args.size() != 1) throw InvalidOperationError("the desktop has no method " + method);
    Console::Info("toast: " + ToUtf8(args.front().ToString()));
    return {};
  }
};

auto& Installed() { return ProcessWide<std::unique_ptr<AndroidBridge>>(); }

}  // namespace

AndroidBridge& AndroidBridge::Current() { return Installed() ? *Installed() : ProcessWide<DesktopBridge>(); }

void AndroidBridge::Install(std::unique_ptr<AndroidBridge> bridge) { Installed() = std::move(bridge); }

}  // namespace quar
