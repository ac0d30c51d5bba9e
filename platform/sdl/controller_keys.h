// The keys a game controller's buttons press, shared by the desktop loop's options and the SDL
// event translation (platform/sdl/sdl_input.h) without bringing SDL's headers along.
#pragma once

#include "engine/input/keys.h"

namespace platform::sdl {

// What the four controller actions press: the keys the game's keyboard shortcuts listen to.
struct ControllerKeys {
  engine::Key attackA = engine::Key::X;      // south face button (A, cross)
  engine::Key attackB = engine::Key::O;      // east face button (B, circle)
  engine::Key guard = engine::Key::Space;    // west and north face buttons, shoulders, triggers (held)
  engine::Key confirm = engine::Key::Enter;  // start, and the guide button
};

}  // namespace platform::sdl
