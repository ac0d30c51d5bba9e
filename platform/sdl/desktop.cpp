// The desktop loop: events into the engine's input, frame pacing, pausing, the letterboxed game
// view, drawing, the overlay and screenshots.
#include "platform/sdl/desktop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/render_system.h"
#include "engine/ui/screen.h"
#include "platform/sdl/debug_overlay.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/gl_window.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_input.h"

namespace platform::sdl {

using namespace engine;
namespace {

std::string ScreenshotName() {
  const std::time_t now = std::time(nullptr);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  return std::string("brawl-") + stamp + ".png";
}

}  // namespace

namespace {

// A 9:16 window about 85% of the display's usable height, or the reference half size.
void ChooseWindowSize(int& width, int& height) {
  width = 540;
  height = 960;
  // Counted by SDL, so this start and its quit leave any other user's video as it was.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 200) {
    height = int(usable.h * 0.85);
    width = height * 9 / 16;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Waits out the rest of the frame when the game asked for a frame-rate cap (vsync alone otherwise).
void PaceFrame(int targetFrameRate, Uint64 frameStart, double ticksPerSecond) {
  if (targetFrameRate <= 0) return;
  const double due = 1.0 / double(targetFrameRate);
  double spent = double(SDL_GetPerformanceCounter() - frameStart) / ticksPerSecond;
  if (due - spent > 0.002) SDL_Delay(Uint32((due - spent - 0.001) * 1000.0));
  while ((spent = double(SDL_GetPerformanceCounter() - frameStart) / ticksPerSecond) < due) {
  }
}

}  // namespace

int RunDesktop(const DesktopOptions& options, const std::function<bool(World&)>& setup) {
  // The mouse is the game's finger 0 (fed as the mouse); a real touch must not come round again
  // as a mouse click.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

  WindowOptions wo;
  wo.title = options.title;
  wo.fullscreen = options.fullscreen;
  wo.vsync = options.vsync;
  wo.msaa = options.msaa;
  wo.width = options.width;
  wo.height = options.height;
  if (wo.width <= 0 || wo.height <= 0) ChooseWindowSize(wo.width, wo.height);
  std::unique_ptr<GlWindow> window = GlWindow::Open(wo);
  if (!window) return 1;
  std::unique_ptr<GlRenderer> renderer = GlRenderer::Create();
  if (!renderer) return 1;
  std::unique_ptr<DebugOverlay> overlay = DebugOverlay::Create(window->Handle(), window->Context());
  if (overlay) overlay->SetVisible(options.showOverlay);
  SdlInput events(options.controller);

  World world(options.world);
  InputSystem& input = world.GetSystem<InputSystem>();
  Screen& screen = world.GetSystem<Screen>();
  RenderSystem& render = world.GetSystem<RenderSystem>();
  float ddpi = 0.0f;
  if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0.0f) screen.SetDpi(ddpi);

  int dw = 0, dh = 0, ww = 0, wh = 0;
  ViewRect view;
  auto layout = [&] {
    window->DrawableSize(dw, dh);
    window->WindowSize(ww, wh);
    if (dw < 1 || dh < 1) return;  // minimised
    view = LetterboxView(dw, dh);
    events.SetLayout(ww, wh, dw, dh, view.x, view.y);
    if (screen.Width() == view.width && screen.Height() == view.height) return;
    render.SetOutputSize(view.width, view.height);
    // The simulated notch covers at most a third of the view at either end.
    const int top = std::clamp(options.safeAreaTop, 0, view.height / 3);
    const int bottom = std::clamp(options.safeAreaBottom, 0, view.height / 3);
    if (top || bottom)
      screen.SetSafeArea(Rect(0.0f, float(bottom), float(view.width), float(view.height - top - bottom)));
  };
  layout();

  if (setup && !setup(world)) return 1;

  const double ticks = double(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  bool running = true, hidden = false;
  int64_t frame = 0;
  int exitCode = 0;
  bool wantScreenshot = false;
  auto setHidden = [&](bool on) {
    if (hidden == on) return;
    hidden = on;
    // Coming back, the time spent away is not game time.
    last = SDL_GetPerformanceCounter();
    Log::Info("{}", on ? "Window hidden: the game sleeps" : "Window back: the game goes on");
    if (options.paused) options.paused(on);
  };

  while (running) {
    SDL_Event e;
    // While hidden, sleep in the event queue instead of running frames.
    while (running && (hidden ? SDL_WaitEvent(&e) : SDL_PollEvent(&e))) {
      if (overlay && overlay->ProcessEvent(e)) continue;
      switch (events.Translate(e, input)) {
        case SdlInput::Action::Quit:
          running = false;
          break;
        case SdlInput::Action::Hidden:
          setHidden(true);
          break;
        case SdlInput::Action::Shown:
          setHidden(false);
          break;
        case SdlInput::Action::Resized:
          layout();
          break;
        case SdlInput::Action::ToggleFullscreen:
          window->SetFullscreen(!window->Fullscreen());
          break;
        case SdlInput::Action::ToggleOverlay:
          if (overlay) overlay->Toggle();
          break;
        case SdlInput::Action::Screenshot:
          wantScreenshot = true;
          break;
        case SdlInput::Action::FocusLost:
        case SdlInput::Action::None:
          break;
      }
    }
    if (!running) break;

    const Uint64 now = SDL_GetPerformanceCounter();
    float dt = float(double(now - last) / ticks);
    last = now;
    // While the overlay has the keyboard or mouse, no time passes for the game: the fight stands
    // still under the inspector and the sliders.
    if (overlay && overlay->HasFocus()) dt = 0.0f;
    if (options.beforeFrame) options.beforeFrame(world);
    world.Frame(dt);
    ++frame;

    layout();
    window->SetMultisampling(world.time().antiAliasing);
    renderer->Draw(render.Frame(), 0, view.x, view.y, dw, dh);
    render.MarkDrawn();
    const bool lastFrame = options.frames > 0 && frame >= options.frames;
    // The command line's screenshot is the game view alone.
    if (lastFrame && !options.screenshot.empty()) {
      std::vector<uint8_t> rgba;
      GlRenderer::ReadPixels(0, view.x, view.y, view.width, view.height, rgba);
      if (!WritePng(options.screenshot, view.width, view.height, rgba)) exitCode = 1;
    }
    if (overlay) overlay->Draw(world, renderer->Stats(), dt);
    // F12 takes what the player sees: the game view, and the overlay over the whole window when
    // it is open.
    if (wantScreenshot) {
      wantScreenshot = false;
      std::vector<uint8_t> rgba;
      const bool withOverlay = overlay && overlay->Visible();
      const ViewRect shot = withOverlay ? ViewRect{0, 0, dw, dh} : view;
      GlRenderer::ReadPixels(0, shot.x, shot.y, shot.width, shot.height, rgba);
      const std::string path = ScreenshotName();
      if (WritePng(path, shot.width, shot.height, rgba))
        Log::Info("Screenshot {}: {}", withOverlay ? "with the debug overlay" : "of the game view", path);
    }
    window->Swap();
    if (lastFrame || world.QuitRequested()) break;
    PaceFrame(world.time().targetFrameRate, last, ticks);
  }
  return exitCode;
}

}  // namespace platform::sdl
