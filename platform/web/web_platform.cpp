// The browser loop: HTML5 events into the engine's input, the canvas fitted to the page and its
// safe area, pausing with the page's visibility, and one world frame per animation frame.
#include "platform/web/web_platform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/render_system.h"
#include "engine/ui/screen.h"
#include "platform/sdl/gl_renderer.h"

namespace platform::web {

using namespace engine;
namespace {

constexpr const char* kCanvas = "#canvas";

// KeyboardEvent.code (the key's place, whatever the layout prints on it) to the engine's keys.
Key KeyFromCode(const char* code) {
  if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == 0)
    return Key(int(Key::A) + (code[3] - 'A'));
  if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == 0)
    return Key(int(Key::Digit0) + (code[5] - '0'));
  if (code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
    const int n = std::atoi(code + 1);
    if (n >= 1 && n <= 12) return Key(int(Key::F1) + n - 1);
  }
  static constexpr std::pair<const char*, Key> kNamed[] = {
      {"ArrowUp", Key::Up},
      {"ArrowDown", Key::Down},
      {"ArrowLeft", Key::Left},
      {"ArrowRight", Key::Right},
      {"Space", Key::Space},
      {"Enter", Key::Enter},
      {"NumpadEnter", Key::Enter},
      {"Escape", Key::Escape},
      {"Tab", Key::Tab},
      {"Backspace", Key::Backspace},
      {"Delete", Key::Delete},
      {"Insert", Key::Insert},
      {"Home", Key::Home},
      {"End", Key::End},
      {"PageUp", Key::PageUp},
      {"PageDown", Key::PageDown},
      {"ShiftLeft", Key::LeftShift},
      {"ShiftRight", Key::RightShift},
      {"ControlLeft", Key::LeftControl},
      {"ControlRight", Key::RightControl},
      {"AltLeft", Key::LeftAlt},
      {"AltRight", Key::RightAlt},
      {"Minus", Key::Minus},
      {"Equal", Key::Equals},
      {"BracketLeft", Key::LeftBracket},
      {"BracketRight", Key::RightBracket},
      {"Semicolon", Key::Semicolon},
      {"Quote", Key::Quote},
      {"Comma", Key::Comma},
      {"Period", Key::Period},
      {"Slash", Key::Slash},
      {"Backslash", Key::Backslash},
      {"Backquote", Key::Backquote},
  };
  for (const auto& [name, key] : kNamed)
    if (std::strcmp(code, name) == 0) return key;
  return Key::None;
}

// The page's CSS safe-area insets (env(safe-area-inset-*)), in CSS pixels, as the page's script
// measures them: top, right, bottom, left.
EM_JS(void, brio_safe_area, (double* out), {
  var s = Module["brioSafeArea"] ? Module["brioSafeArea"]() : [ 0, 0, 0, 0 ];
  for (var i = 0; i < 4; ++i) HEAPF64[(out >> 3) + i] = s[i] || 0;
});

EM_JS(void, brio_page_message, (const char* text), {
  if (Module["brioMessage"]) Module["brioMessage"](UTF8ToString(text));
});

EM_JS(void, brio_first_frame, (), {
  if (Module["brioFirstFrame"]) Module["brioFirstFrame"]();
});

struct WebApp {
  WebOptions options;
  std::unique_ptr<platform::sdl::GlRenderer> renderer;
  std::unique_ptr<World> world;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  // The canvas: CSS size, pixel size, and the game view inside it.
  double cssWidth = 1, cssHeight = 1, pixelRatio = 1;
  int drawWidth = 1, drawHeight = 1;
  WebViewRect view;
  double safe[4] = {0, 0, 0, 0};
  // Touch identifiers of the page to the engine's fingers (1 up; 0 is the mouse).
  std::vector<std::pair<int, int>> fingers;
  bool paused = false;
  double last = 0;  // ms
  int64_t frames = 0;

  // Fits the canvas to its CSS box at the device's pixel ratio, and the view and safe area to it.
  void Layout() {
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 0.5, 4.0);
    double insets[4];
    brio_safe_area(insets);
    const bool sameInsets = std::equal(insets, insets + 4, safe);
    if (w < 1 || h < 1) return;
    if (w == cssWidth && h == cssHeight && ratio == pixelRatio && sameInsets && frames > 0) return;
    cssWidth = w;
    cssHeight = h;
    pixelRatio = ratio;
    std::copy(insets, insets + 4, safe);
    drawWidth = std::max(1, int(std::lround(w * ratio)));
    drawHeight = std::max(1, int(std::lround(h * ratio)));
    emscripten_set_canvas_element_size(kCanvas, drawWidth, drawHeight);
    view = FitWebView(drawWidth, drawHeight);
    world->GetSystem<RenderSystem>().SetOutputSize(view.width, view.height);
    Screen& screen = world->GetSystem<Screen>();
    screen.SetDpi(float(96.0 * ratio));
    // The insets are measured from the page's edges; the letterbox may already cover part of them.
    // Each is kept to a third of the view, as a phone's notch and home bar are.
    const auto cover = [&](double inset, int margin, int limit) {
      return std::clamp(int(std::lround(inset * ratio)) - margin, 0, limit / 3);
    };
    const int top = cover(safe[0], drawHeight - view.y - view.height, view.height);
    const int right = cover(safe[1], drawWidth - view.x - view.width, view.width);
    const int bottom = cover(safe[2], view.y, view.height);
    const int left = cover(safe[3], view.x, view.width);
    // Set every time: insets that went back to none (the phone turned round) clear the old ones.
    screen.SetSafeArea(
        Rect(float(left), float(bottom), float(view.width - left - right), float(view.height - top - bottom)));
    Log::Info("Canvas: {}x{} CSS pixels at {:.2f}, game view {}x{}, safe insets {} {} {} {}", w, h, ratio, view.width,
              view.height, top, right, bottom, left);
  }

  // CSS pixels from the canvas's top-left to game-view pixels (y up).
  Vec2 ToView(double x, double y) const {
    const double sx = double(drawWidth) / cssWidth, sy = double(drawHeight) / cssHeight;
    return Vec2(float(x * sx - view.x), float(double(drawHeight) - y * sy - view.y));
  }

  int Finger(int identifier, bool create) {
    for (const auto& [page, id] : fingers)
      if (page == identifier) return id;
    if (!create) return -1;
    int id = 1;
    while (std::any_of(fingers.begin(), fingers.end(), [id](const auto& f) { return f.second == id; })) ++id;
    fingers.emplace_back(identifier, id);
    return id;
  }

  void SetPaused(bool on) {
    if (paused == on) return;
    paused = on;
    // Every finger and key up; going away, the game hears of it (as a minimised window) in the
    // first frame it runs again, and may open its pause panel.
    InputSystem& input = world->GetSystem<InputSystem>();
    if (on) input.FeedFocusLost();
    else input.FeedReleaseAll();
    fingers.clear();
    // Coming back, the time spent away is not game time.
    last = emscripten_get_now();
    Log::Info("{}", on ? "Page hidden: the game pauses" : "Page back: the game goes on");
    if (options.paused) options.paused(on);
  }

  void Frame() {
    if (paused) return;
    const double now = emscripten_get_now();
    // A frame-rate cap the game asked for: a 120 Hz screen skips every other animation frame.
    const int target = world->time().targetFrameRate;
    if (target > 0 && frames > 0 && now - last < 1000.0 / target - 2.0) return;
    // A long stall (a debugger, a busy tab) counts as one slow frame.
    const float dt = frames == 0 ? 1.0f / 60.0f : float(std::min(now - last, 250.0) / 1000.0);
    last = now;
    Layout();
    if (options.beforeFrame) options.beforeFrame(*world);
    world->Frame(dt);
    RenderSystem& render = world->GetSystem<RenderSystem>();
    renderer->Draw(render.Frame(), 0, view.x, view.y, drawWidth, drawHeight);
    render.MarkDrawn();
    if (options.afterFrame) options.afterFrame(*world);
    if (++frames == 1) brio_first_frame();
  }
};

WebApp* g_app = nullptr;

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* data) {
  auto& app = *static_cast<WebApp*>(data);
  if (app.paused) return EM_TRUE;
  InputSystem& input = app.world->GetSystem<InputSystem>();
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    const bool began = type == EMSCRIPTEN_EVENT_TOUCHSTART;
    const bool ended = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
    const int id = app.Finger(int(t.identifier), began);
    if (id < 0) continue;
    const TouchPhase phase = began ? TouchPhase::Began : ended ? TouchPhase::Ended : TouchPhase::Moved;
    input.FeedTouch(id, phase, app.ToView(double(t.targetX), double(t.targetY)));
    if (ended)
      app.fingers.erase(std::remove_if(app.fingers.begin(), app.fingers.end(),
                                       [&](const auto& f) { return f.first == int(t.identifier); }),
                        app.fingers.end());
  }
  // Taken: no scrolling, zooming, or mouse events made up from the touches.
  return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* data) {
  auto& app = *static_cast<WebApp*>(data);
  if (app.paused) return EM_FALSE;
  InputSystem& input = app.world->GetSystem<InputSystem>();
  const Vec2 p = app.ToView(double(e->targetX), double(e->targetY));
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (e->button != 0) return EM_FALSE;
      input.FeedMouseButton(true, p);
      return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (e->button != 0) return EM_FALSE;
      input.FeedMouseButton(false, p);
      return EM_TRUE;
    default:
      input.FeedMouseMove(p);
      return EM_FALSE;
  }
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* data) {
  auto& app = *static_cast<WebApp*>(data);
  const Key k = KeyFromCode(e->code);
  if (k == Key::None || app.paused) return EM_FALSE;
  if (!e->repeat) app.world->GetSystem<InputSystem>().FeedKey(k, type == EMSCRIPTEN_EVENT_KEYDOWN);
  // The browser keeps its function keys (reload, full screen, developer tools) and shortcuts.
  const bool browsers = (k >= Key::F1 && k <= Key::F12) || e->ctrlKey || e->metaKey || e->altKey;
  return browsers ? EM_FALSE : EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
  static_cast<WebApp*>(data)->SetPaused(e->hidden != 0);
  return EM_FALSE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* data) {
  auto& app = *static_cast<WebApp*>(data);
  app.world->GetSystem<InputSystem>().FeedFocusLost();
  app.fingers.clear();
  return EM_FALSE;
}

EM_BOOL OnContextLost(int, const void*, void*) {
  Log::Error("WebGL: the context was lost");
  brio_page_message("The graphics context was lost: reload the page.");
  return EM_TRUE;
}

void FrameCallback(void* data) { static_cast<WebApp*>(data)->Frame(); }

}  // namespace

World* WebWorld() { return g_app ? g_app->world.get() : nullptr; }

Vec2 WebViewToPage(Vec2 p) {
  if (!g_app) return p;
  const WebApp& a = *g_app;
  const double sx = a.cssWidth / double(a.drawWidth), sy = a.cssHeight / double(a.drawHeight);
  return Vec2(float((p.x + a.view.x) * sx), float((double(a.drawHeight) - (p.y + a.view.y)) * sy));
}

bool RunWeb(const WebOptions& options, const std::function<bool(World&)>& setup) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_TRUE;
  attrs.premultipliedAlpha = EM_FALSE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attrs);
  if (context <= 0) {
    Log::Error("WebGL: this browser cannot make a WebGL2 context (error {})", int(context));
    brio_page_message("This browser has no WebGL2, which the game needs.");
    return false;
  }
  emscripten_webgl_make_context_current(context);

  auto* app = new WebApp;  // lives as long as the page
  app->options = options;
  app->context = context;
  app->renderer = platform::sdl::GlRenderer::Create();
  if (!app->renderer) {
    brio_page_message("The game's shaders do not run on this browser's WebGL2.");
    return false;
  }
  app->world = std::make_unique<World>(options.world);
  g_app = app;
  app->Layout();
  if (setup && !setup(*app->world)) {
    brio_page_message("The game could not start: see the console.");
    return false;
  }

  emscripten_set_touchstart_callback(kCanvas, app, EM_FALSE, &OnTouch);
  emscripten_set_touchmove_callback(kCanvas, app, EM_FALSE, &OnTouch);
  emscripten_set_touchend_callback(kCanvas, app, EM_FALSE, &OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, app, EM_FALSE, &OnTouch);
  emscripten_set_mousedown_callback(kCanvas, app, EM_FALSE, &OnMouse);
  // Up and motion on the whole page, so a press that leaves the canvas still ends.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, app, EM_FALSE, &OnMouse);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, app, EM_FALSE, &OnMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, app, EM_FALSE, &OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, app, EM_FALSE, &OnKey);
  emscripten_set_visibilitychange_callback(app, EM_FALSE, &OnVisibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, app, EM_FALSE, &OnBlur);
  emscripten_set_webglcontextlost_callback(kCanvas, app, EM_FALSE, &OnContextLost);

  app->last = emscripten_get_now();
  emscripten_set_main_loop_arg(&FrameCallback, app, 0, EM_FALSE);
  return true;
}

}  // namespace platform::web
