#pragma once

#include "platform/engine/component.h"

namespace quar {

/// A host for routines that must outlive a scene. Main thread only.
class MainCoroutine : public Script {
 public:
  static Handle<MainCoroutine> Instance();

 protected:
  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace quar
