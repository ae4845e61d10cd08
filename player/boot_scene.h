#pragma once

namespace quar {

/// Adds the scene "Boot" and switches to it, so that the next frame begins the start-up.
void EnterBootScene();

}  // namespace quar
