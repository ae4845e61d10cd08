#include "launcher/canvas_math_size.h"

#include "platform/base/errors.h"
#include "platform/engine/device.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui_elements.h"

namespace quar {

void CanvasMathSize::OnCreate() {
  const auto canvasScaler = Owner()->GetComponent<CanvasScaler>();
  if (!canvasScaler) throw InvalidOperationError(Name() + " has no CanvasScaler");
  const float aspect = static_cast<float>(Screen::width) / static_cast<float>(Screen::height);
  canvasScaler->matchWidthOrHeight = aspect > 16.0F / 9 ? 1 : 0;
}

}  // namespace quar
