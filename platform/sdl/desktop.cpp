// The desktop loop: events into the engine's input, frame pacing, pausing, the letterboxed game
// view, drawing, the overlay and screenshots.
#include "platform/sdl/desktop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/render_system.h"
#include "engine/ui/screen.h"
#include "platform/sdl/debug_overlay.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/gl_window.h"
#include "platform/sdl/offscreen.h"

namespace platform::sdl {

using namespace engine;
namespace {

Key KeyFromSdl(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return Key(int(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return Key(int(Key::Digit0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return Key(int(Key::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_DELETE:
      return Key::Delete;
    case SDLK_INSERT:
      return Key::Insert;
    case SDLK_HOME:
      return Key::Home;
    case SDLK_END:
      return Key::End;
    case SDLK_PAGEUP:
      return Key::PageUp;
    case SDLK_PAGEDOWN:
      return Key::PageDown;
    case SDLK_LSHIFT:
      return Key::LeftShift;
    case SDLK_RSHIFT:
      return Key::RightShift;
    case SDLK_LCTRL:
      return Key::LeftControl;
    case SDLK_RCTRL:
      return Key::RightControl;
    case SDLK_LALT:
      return Key::LeftAlt;
    case SDLK_RALT:
      return Key::RightAlt;
    case SDLK_MINUS:
      return Key::Minus;
    case SDLK_EQUALS:
      return Key::Equals;
    case SDLK_LEFTBRACKET:
      return Key::LeftBracket;
    case SDLK_RIGHTBRACKET:
      return Key::RightBracket;
    case SDLK_SEMICOLON:
      return Key::Semicolon;
    case SDLK_QUOTE:
      return Key::Quote;
    case SDLK_COMMA:
      return Key::Comma;
    case SDLK_PERIOD:
      return Key::Period;
    case SDLK_SLASH:
      return Key::Slash;
    case SDLK_BACKSLASH:
      return Key::Backslash;
    case SDLK_BACKQUOTE:
      return Key::Backquote;
    default:
      return Key::None;
  }
}

Key KeyFromButton(Uint8 button, const ControllerKeys& keys) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return keys.attackA;
    case SDL_CONTROLLER_BUTTON_B:
      return keys.attackB;
    case SDL_CONTROLLER_BUTTON_X:
    case SDL_CONTROLLER_BUTTON_Y:
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return keys.guard;
    case SDL_CONTROLLER_BUTTON_START:
    case SDL_CONTROLLER_BUTTON_GUIDE:
      return keys.confirm;
    default:
      return Key::None;
  }
}

// Controllers plugged in, and the guard key the triggers hold (either trigger past half-way).
struct Controllers {
  std::vector<SDL_GameController*> open;
  bool triggerHeld = false;
  float triggers[2] = {0.0f, 0.0f};

  void Add(int index) {
    if (!SDL_IsGameController(index)) return;
    if (SDL_GameController* c = SDL_GameControllerOpen(index)) {
      open.push_back(c);
      Log::Info("Controller: {}", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "(unnamed)");
    }
  }
  void Remove(SDL_JoystickID id) {
    for (auto it = open.begin(); it != open.end(); ++it) {
      if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == id) {
        SDL_GameControllerClose(*it);
        open.erase(it);
        return;
      }
    }
  }
  bool started = false;
  Controllers() {
    started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!started) Log::Warning("Controllers: unavailable ({})", SDL_GetError());
  }
  ~Controllers() {
    for (SDL_GameController* c : open) SDL_GameControllerClose(c);
    if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
};

std::string ScreenshotName() {
  const std::time_t now = std::time(nullptr);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  return std::string("brawl-") + stamp + ".png";
}

}  // namespace

ViewRect LetterboxView(int dw, int dh) {
  dw = std::max(dw, 1);
  dh = std::max(dh, 1);
  ViewRect v{0, 0, dw, dh};
  const double aspect = double(dw) / double(dh);
  constexpr double kWidest = 9.0 / 16.0, kTallest = 9.0 / 21.0;
  if (aspect > kWidest) v.width = std::max(1, int(std::lround(dh * kWidest)));
  if (aspect < kTallest) v.height = std::max(1, int(std::lround(dw / kTallest)));
  v.x = (dw - v.width) / 2;
  v.y = (dh - v.height) / 2;
  return v;
}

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
  if (wo.width <= 0 || wo.height <= 0) {
    // A 9:16 window about 85% of the display's usable height, or the reference half size.
    wo.width = 540;
    wo.height = 960;
    // Counted by SDL, so this start and its quit leave any other user's video as it was.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      SDL_Rect usable;
      if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 200) {
        wo.height = int(usable.h * 0.85);
        wo.width = wo.height * 9 / 16;
      }
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
  }
  std::unique_ptr<GlWindow> window = GlWindow::Open(wo);
  if (!window) return 1;
  std::unique_ptr<GlRenderer> renderer = GlRenderer::Create();
  if (!renderer) return 1;
  std::unique_ptr<DebugOverlay> overlay = DebugOverlay::Create(window->Handle(), window->Context());
  if (overlay) overlay->SetVisible(options.showOverlay);
  Controllers controllers;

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
    if (screen.Width() == view.width && screen.Height() == view.height) return;
    render.SetOutputSize(view.width, view.height);
    // The simulated notch covers at most a third of the view at either end.
    const int top = std::clamp(options.safeAreaTop, 0, view.height / 3);
    const int bottom = std::clamp(options.safeAreaBottom, 0, view.height / 3);
    if (top || bottom)
      screen.SetSafeArea(Rect(0.0f, float(bottom), float(view.width), float(view.height - top - bottom)));
  };
  layout();
  // Window points (y down) to game-view pixels (y up).
  auto toView = [&](float x, float y) {
    const float sx = ww > 0 ? float(dw) / float(ww) : 1.0f, sy = wh > 0 ? float(dh) / float(wh) : 1.0f;
    return Vec2(x * sx - float(view.x), float(dh) - y * sy - float(view.y));
  };
  // Touch fingers get small ids of their own (finger 0 is the mouse).
  std::vector<std::pair<SDL_FingerID, int>> fingers;
  auto fingerId = [&](SDL_FingerID f, bool create) {
    for (const auto& [sdl, id] : fingers)
      if (sdl == f) return id;
    if (!create) return -1;
    int id = 1;
    while (std::any_of(fingers.begin(), fingers.end(), [id](const auto& e) { return e.second == id; })) ++id;
    fingers.emplace_back(f, id);
    return id;
  };

  if (setup && !setup(world)) return 1;

  const double ticks = double(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  bool running = true, paused = false;
  int64_t frame = 0;
  int exitCode = 0;
  bool wantScreenshot = false;
  auto setPaused = [&](bool on) {
    if (paused == on) return;
    paused = on;
    if (on) input.FeedReleaseAll();
    // Coming back, the time spent away is not game time.
    last = SDL_GetPerformanceCounter();
    Log::Info("{}", on ? "Window hidden: the game pauses" : "Window back: the game goes on");
    if (options.paused) options.paused(on);
  };

  while (running) {
    SDL_Event e;
    // While paused, sleep in the event queue instead of running frames.
    while (running && (paused ? SDL_WaitEvent(&e) : SDL_PollEvent(&e))) {
      if (overlay && overlay->ProcessEvent(e)) continue;
      switch (e.type) {
        case SDL_QUIT:
          running = false;
          break;
        case SDL_APP_WILLENTERBACKGROUND:
          setPaused(true);
          break;
        case SDL_APP_DIDENTERFOREGROUND:
          setPaused(false);
          break;
        case SDL_WINDOWEVENT:
          switch (e.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
              setPaused(true);
              break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_EXPOSED:
              setPaused(false);
              break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
              input.FeedReleaseAll();
              break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
              layout();
              break;
            default:
              break;
          }
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          if (e.key.repeat) break;
          const bool down = e.type == SDL_KEYDOWN;
          const SDL_Keycode sym = e.key.keysym.sym;
          if (down && sym == SDLK_F11) {
            window->SetFullscreen(!window->Fullscreen());
            break;
          }
          if (down && sym == SDLK_F1 && overlay) {
            overlay->Toggle();
            break;
          }
          if (down && sym == SDLK_F12) {
            wantScreenshot = true;
            break;
          }
          if (const Key k = KeyFromSdl(e.key.keysym.sym); k != Key::None) input.FeedKey(k, down);
          break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
          input.FeedMouseButton(e.type == SDL_MOUSEBUTTONDOWN, toView(float(e.button.x), float(e.button.y)));
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which == SDL_TOUCH_MOUSEID) break;
          input.FeedMouseMove(toView(float(e.motion.x), float(e.motion.y)));
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          // Touch positions are fractions of the window.
          const Vec2 p = toView(e.tfinger.x * float(ww), e.tfinger.y * float(wh));
          const int id = fingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
          if (id < 0) break;
          const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                   : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                            : TouchPhase::Moved;
          input.FeedTouch(id, phase, p);
          if (e.type == SDL_FINGERUP)
            fingers.erase(std::remove_if(fingers.begin(), fingers.end(),
                                         [&](const auto& f) { return f.first == e.tfinger.fingerId; }),
                          fingers.end());
          break;
        }
        case SDL_CONTROLLERDEVICEADDED:
          controllers.Add(e.cdevice.which);
          break;
        case SDL_CONTROLLERDEVICEREMOVED:
          controllers.Remove(e.cdevice.which);
          break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
          if (const Key k = KeyFromButton(e.cbutton.button, options.controller); k != Key::None)
            input.FeedKey(k, e.type == SDL_CONTROLLERBUTTONDOWN);
          break;
        case SDL_CONTROLLERAXISMOTION:
          if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
            controllers.triggers[e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT] = float(e.caxis.value) / 32767.0f;
            const bool held = std::max(controllers.triggers[0], controllers.triggers[1]) > 0.5f;
            if (held != controllers.triggerHeld) input.FeedKey(options.controller.guard, held);
            controllers.triggerHeld = held;
          }
          break;
        default:
          break;
      }
    }
    if (!running) break;

    const Uint64 now = SDL_GetPerformanceCounter();
    const float dt = float(double(now - last) / ticks);
    last = now;
    if (options.beforeFrame) options.beforeFrame(world);
    world.Frame(dt);
    ++frame;

    layout();
    renderer->Draw(render.Frame(), 0, view.x, view.y, dw, dh);
    const bool lastFrame = options.frames > 0 && frame >= options.frames;
    if (wantScreenshot || (lastFrame && !options.screenshot.empty())) {
      std::vector<uint8_t> rgba;
      GlRenderer::ReadPixels(0, view.x, view.y, view.width, view.height, rgba);
      const std::string path = lastFrame && !options.screenshot.empty() ? options.screenshot : ScreenshotName();
      if (!WritePng(path, view.width, view.height, rgba) && lastFrame) exitCode = 1;
      wantScreenshot = false;
    }
    if (overlay) overlay->Draw(world, renderer->Stats(), dt);
    window->Swap();
    if (lastFrame) break;

    // A frame-rate cap the game asked for (vsync alone otherwise).
    const int target = world.time().targetFrameRate;
    if (target > 0) {
      const double due = 1.0 / double(target);
      double spent = double(SDL_GetPerformanceCounter() - last) / ticks;
      if (due - spent > 0.002) SDL_Delay(Uint32((due - spent - 0.001) * 1000.0));
      while ((spent = double(SDL_GetPerformanceCounter() - last) / ticks) < due) {
      }
    }
  }
  return exitCode;
}

}  // namespace platform::sdl
