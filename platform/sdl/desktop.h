// The desktop runner: a resizable SDL2 window showing the game in portrait (letterboxed to 9:16 at
// the widest and 9:21 at the tallest), drawn by the GL backend with vsync, fed by the mouse (finger
// 0), touch screens, the keyboard and game controllers (platform/sdl/sdl_input.h), asleep while
// minimised or hidden. F1 shows the debug overlay (the game stands still while the overlay has the
// keyboard or mouse), F11 switches full screen, F12 saves a screenshot into the working folder (with
// the overlay when it is open). The game's anti-aliasing choice (Time::antiAliasing) switches the
// window's multisampling on and off each frame.
//
//   platform::sdl::DesktopOptions options;     // from the command line
//   return platform::sdl::RunDesktop(options, [&](engine::World& world) { return game::Start(world, start); });
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/world.h"
#include "platform/letterbox.h"
#include "platform/sdl/controller_keys.h"

namespace platform::sdl {

struct DesktopOptions {
  engine::WorldOptions world;  // content folder, seed
  std::string title = "Brio Brawl";
  // Window size in points; 0 picks a 9:16 window about 85% of the display's height.
  int width = 0, height = 0;
  bool fullscreen = false;
  bool vsync = true;
  // Samples of the window's multisampling, the most the game may ask for through
  // Time::antiAliasing; falls back to none when the driver refuses.
  int msaa = 4;
  // A simulated notch and home bar: insets of the safe area from the top and bottom of the game
  // view, in its pixels.
  int safeAreaTop = 0, safeAreaBottom = 0;
  // Ends after this many frames (0: when the window closes); with `screenshot`, the last frame
  // is written there as a PNG first.
  int64_t frames = 0;
  std::string screenshot;
  ControllerKeys controller;
  bool showOverlay = false;  // start with the debug overlay open

  // Each frame before World::Frame (a bot, a script).
  std::function<void(engine::World&)> beforeFrame;
  // The window was minimised or hidden (true) or is back (false): audio may pause with it. The
  // game itself hears of it through InputSystem::FocusLost.
  std::function<void(bool paused)> paused;
};

// Opens the window, makes the world, calls setup (false ends the run with exit code 1), then runs
// frames until the window closes (or `frames` have run). Returns the process exit code: 0, or 1
// when there is no window or GL (logged) or setup refused, or the screenshot failed.
int RunDesktop(const DesktopOptions& options, const std::function<bool(engine::World&)>& setup);

// The game view inside a drawable of the given size (platform/letterbox.h).
using platform::LetterboxView;
using platform::ViewRect;

}  // namespace platform::sdl
