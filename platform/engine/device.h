#pragma once

namespace quar {

/// The screen. A host or a test sets its size; the game sets how it may turn.
struct Screen {
  static int width;
  static int height;

  static bool autoRotation;
  static bool allowLandscapeLeft;
  static bool allowLandscapeRight;
  static bool allowPortrait;
  static bool allowPortraitUpsideDown;
};

/// The primary mouse button or first touch.
class Pointer {
 public:
  /// Called by a host or a test between frames; the next frame sees the press.
  static void Press();

  static bool WentDownThisFrame();
};

}  // namespace quar
