#include "launcher/main_coroutine.h"

#include "launcher/persistent_host.h"

namespace quar {
namespace {

Handle<MainCoroutine> mInstance;

}  // namespace

Handle<MainCoroutine> MainCoroutine::Instance() { return FindOrMakeHost(mInstance, "MainCoroutine"); }
void MainCoroutine::OnCreate() { mInstance = HandleOf(this); }
void MainCoroutine::OnDestroy() { mInstance = nullptr; }

}  // namespace quar
