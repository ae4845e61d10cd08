#pragma once

#include "platform/engine/component.h"

namespace quar {

/// Decides once, when it is made, how the `CanvasScaler` on its scene object scales: with the height on a screen wider
/// than 16:9, otherwise with the width.
class CanvasMathSize : public Script {
 protected:
  void OnCreate() override;
};

}  // namespace quar
