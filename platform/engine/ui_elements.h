#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/texture.h"
#include "platform/system/delegate.h"

// The user-interface components. They keep the state that a renderer would draw.
namespace quar {

struct UiGraphic : Component {
  Color color{1, 1, 1, 1};
};

struct UiImage : UiGraphic {
  Handle<Sprite> sprite;
};

struct UiRawImage : UiGraphic {
  Handle<Texture> texture;
};

struct UiText : UiGraphic {
  std::string text;
};

struct UiButton : Component {
  /// A host or a test calls it for a click.
  Action clicked;
};

struct CanvasScaler : Component {
  /// 0 scales the canvas with the screen's width, 1 with its height.
  float matchWidthOrHeight = 0;
};

}  // namespace quar
