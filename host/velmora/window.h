#pragma once
// Interactive play in a window: the mouse is one finger (mapped through the window's letterbox
// into surface view coordinates; presses in the bars are ignored), Escape or Backspace the back
// key, F11 switches fullscreen, losing the window's focus sends the app to the background (and
// regaining it brings it back); real-time clock. Returns when the window is closed.

#include "host/velmora/graphics.h"
#include "host/velmora/player.h"

namespace velmora {

class FrameTimes;

// False when this build has no window support. `times`: where each frame's time goes (or null).
bool runWindowLoop(Graphics& graphics, HostSide& host, int surfaceWidth, int surfaceHeight, FrameTimes* times);

}  // namespace velmora
