// The desktop runner: a resizable SDL2 window showing the game in portrait (letterboxed to 9:16 at
// the widest and 9:21 at the tallest), drawn by the GL backend with vsync, fed by the mouse (finger
// 0), touch screens, the keyboard and game controllers, paused while minimised or hidden. F1 shows
// the debug overlay, F11 switches full screen, F12 saves a screenshot into the working folder.
//
//   platform::sdl::DesktopOptions options;     // from the command line
//   return platform::sdl::RunDesktop(options, [&](engine::World& world) { return game::Start(world, start); });
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/world.h"
#include "engine/input/keys.h"

namespace platform::sdl {

// What the four controller actions press: the keys the game's keyboard shortcuts listen to.
struct ControllerKeys {
  engine::Key attackA = engine::Key::X;      // south face button (A, cross)
  engine::Key attackB = engine::Key::O;      // east face button (B, circle)
  engine::Key guard = engine::Key::Space;    // west and north face buttons, shoulders, triggers (held)
  engine::Key confirm = engine::Key::Enter;  // start, and the guide button
};

struct DesktopOptions {
  engine::WorldOptions world;  // content folder, seed
  std::string title = "Brio Brawl";
  // Window size in points; 0 picks a 9:16 window about 85% of the display's height.
  int width = 0, height = 0;
  bool fullscreen = false;
  bool vsync = true;
  int msaa = 4;  // samples; falls back to none when the driver refuses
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
  // The window was minimised or hidden (true) or is back (false): audio may pause with it.
  std::function<void(bool paused)> paused;
};

// Opens the window, makes the world, calls setup (false ends the run with exit code 1), then runs
// frames until the window closes (or `frames` have run). Returns the process exit code: 0, or 1
// when there is no window or GL (logged) or setup refused, or the screenshot failed.
int RunDesktop(const DesktopOptions& options, const std::function<bool(engine::World&)>& setup);

// The game view inside a drawable of the given size: the largest rectangle between 9:21 and 9:16
// (width to height), centred, in pixels from the bottom-left.
struct ViewRect {
  int x = 0, y = 0, width = 1, height = 1;
};
ViewRect LetterboxView(int drawableWidth, int drawableHeight);

}  // namespace platform::sdl
