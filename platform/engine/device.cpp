/*
 * Keeps the screen's settings and a single press, stored as the number of the frame that sees it.
 */
#include "platform/engine/device.h"

#include "platform/system/clock.h"

namespace quar {
namespace {

std::int64_t s_pressFrame = -1;

}  // namespace

int Screen::width = 1920;
int Screen::height = 1080;
bool Screen::autoRotation = false;
bool Screen::allowLandscapeLeft = true;
bool Screen::allowLandscapeRight = true;
bool Screen::allowPortrait = true;
bool Screen::allowPortraitUpsideDown = true;

// Pressed while the count is 7, it matches only at 8.
void Pointer::Press() { s_pressFrame = Clock::FrameCount() + 1; }
bool Pointer::WentDownThisFrame() { return s_pressFrame == Clock::FrameCount(); }

}  // namespace quar
