// The browser backend's frame loop: the game on a full-page WebGL2 canvas, drawn by the GL renderer
// on its GLES 3.0 path, fed by touches (several fingers), the mouse (finger 0) and the keyboard, and
// paused while the page is hidden. The game view is fitted to the canvas as on the desktop (9:16 at
// the widest, 9:21 at the tallest) and the page's CSS safe-area insets become the screen's safe area.
//
//   platform::web::WebOptions options;
//   platform::web::RunWeb(options, [&](engine::World& world) { return game::Start(world, start); });
//
// The browser owns the loop: RunWeb hands each animation frame to the world and returns at once;
// everything it is given must live as long as the page.
#pragma once

#include <functional>

#include "engine/core/world.h"
#include "platform/letterbox.h"

namespace platform::web {

struct WebOptions {
  engine::WorldOptions world;  // content folder, seed
  // Each frame before World::Frame (the bot) and after the frame is drawn (saving the store).
  std::function<void(engine::World&)> beforeFrame;
  std::function<void(engine::World&)> afterFrame;
  // The page was hidden (true) or is back (false).
  std::function<void(bool paused)> paused;
};

// Makes the WebGL2 context on the page's #canvas, the world and the renderer, calls setup, then
// starts the browser's frame loop. False (logged, and shown on the page) when there is no WebGL2 or
// setup refused; otherwise the loop runs until the page closes.
bool RunWeb(const WebOptions& options, const std::function<bool(engine::World&)>& setup);

// The world the page runs (null before RunWeb made it): the page's test hooks read it.
engine::World* WebWorld();

// Where a point of the game view (pixels, y up) lies on the page (CSS pixels from the canvas's
// top-left corner, y down).
engine::Vec2 WebViewToPage(engine::Vec2 viewPoint);

// The game view inside a canvas of the given size: the largest rectangle between 9:21 and 9:16
// (width to height), centred, in pixels from the bottom-left.
using WebViewRect = platform::ViewRect;
inline WebViewRect FitWebView(int canvasWidth, int canvasHeight) { return LetterboxView(canvasWidth, canvasHeight); }

}  // namespace platform::web
