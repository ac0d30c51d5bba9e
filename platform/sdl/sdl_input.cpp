// SDL events into the engine's input (see sdl_input.h).
#include "platform/sdl/sdl_input.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/input/input.h"

namespace platform::sdl {

using namespace engine;

// Turns SDL events into engine input. The caller polls events and passes them to Translate, which
// feeds keys, mouse and touches to the InputSystem and returns an Action for what the loop must
// handle itself. Pointer positions go through ToView, so SetLayout has to be called again whenever
// the window or the view changes. Controller events also maintain the list of open controllers and
// the trigger state.
Key KeyFromSdl(SDL_Keycode k) {
  // SDL's letter codes are consecutive, and this relies on the Key values being so too: SDLK_c is
  // Key::A + 2. Digits and function keys work the same way.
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

// Four buttons share the guard key, and Start and Guide share confirm. Buttons not listed give
// Key::None, which Translate does not feed.
Key KeyFromControllerButton(Uint8 button, const ControllerKeys& keys) {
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

SdlInput::SdlInput(ControllerKeys keys) : keys_(keys) {
  // Remembered so that the destructor gives back the subsystem only if it was started here.
  controllersStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!controllersStarted_) Log::Warning("Controllers: unavailable ({})", SDL_GetError());
}

SdlInput::~SdlInput() {
  // Controllers are closed while their subsystem is still running.
  for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
  if (controllersStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Takes a device index, which is what SDL's "added" event carries. RemoveController takes an
// instance id instead; the two numbers are not interchangeable.
void SdlInput::AddController(int index) {
  if (!SDL_IsGameController(index)) return;
  if (SDL_GameController* c = SDL_GameControllerOpen(index)) {
    controllers_.push_back(c);
    Log::Info("Controller: {}", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "(unnamed)");
  }
}

void SdlInput::RemoveController(SDL_JoystickID id) {
  for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == id) {
      SDL_GameControllerClose(*it);
      controllers_.erase(it);
      // Leaves at once, because the erase has invalidated the iterator.
      return;
    }
  }
}

int SdlInput::FingerId(SDL_FingerID finger, bool create) {
  for (const auto& [sdl, id] : fingers_)
    if (sdl == finger) return id;
  // Only a finger going down may claim an id; a move or lift of an unknown finger gets -1 and is
  // dropped by Translate.
  if (!create) return -1;
  // Looks for the smallest free id, starting at 1 because 0 is the mouse. With ids 1 and 2 in use,
  // lifting the first finger makes 1 available to the next touch.
  int id = 1;
  while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& e) { return e.second == id; })) ++id;
  fingers_.emplace_back(finger, id);
  return id;
}

void SdlInput::SetLayout(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight, int viewX,
                         int viewY) {
  // Sizes are kept at 1 or more so that ToView never divides by zero, even if a window reports no
  // size.
  windowWidth_ = std::max(windowWidth, 1);
  windowHeight_ = std::max(windowHeight, 1);
  drawableWidth_ = std::max(drawableWidth, 1);
  drawableHeight_ = std::max(drawableHeight, 1);
  viewX_ = viewX;
  viewY_ = viewY;
}

Vec2 SdlInput::ToView(float x, float y) const {
  // Scales points to drawable pixels, flips y, then subtracts the view's corner. With an 800 x 600
  // window, a 1600 x 1200 drawable and the view at (100, 50), the point (400, 150) becomes (800 -
  // 100, 1200 - 300 - 50) = (700, 850).
  const float sx = float(drawableWidth_) / float(windowWidth_), sy = float(drawableHeight_) / float(windowHeight_);
  return Vec2(x * sx - float(viewX_), float(drawableHeight_) - y * sy - float(viewY_));
}

SdlInput::Action SdlInput::Translate(const SDL_Event& e, InputSystem& input) {
  switch (e.type) {
    case SDL_QUIT:
      return Action::Quit;
    case SDL_APP_WILLENTERBACKGROUND:
      // Input is told before the loop hears Hidden, since the loop may stop running frames on that
      // answer.
      input.FeedFocusLost();
      return Action::Hidden;
    case SDL_APP_DIDENTERFOREGROUND:
      return Action::Shown;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          input.FeedFocusLost();
          return Action::Hidden;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
        // Being exposed also counts as Shown, so the loop can receive Shown without a Hidden
        // before it.
        case SDL_WINDOWEVENT_EXPOSED:
          return Action::Shown;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          input.FeedFocusLost();
          return Action::FocusLost;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          return Action::Resized;
        default:
          return Action::None;
      }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is dropped, so a held key reaches the game as a single press.
      if (e.key.repeat) return Action::None;
      const bool down = e.type == SDL_KEYDOWN;
      const SDL_Keycode sym = e.key.keysym.sym;
      // The loop's own keys act on the press, and their release is swallowed as well, so the game
      // never sees half a keystroke.
      if (sym == SDLK_F11) return down ? Action::ToggleFullscreen : Action::None;
      if (sym == SDLK_F1) return down ? Action::ToggleOverlay : Action::None;
      if (sym == SDLK_F12) return down ? Action::Screenshot : Action::None;
      if (const Key k = KeyFromSdl(sym); k != Key::None) input.FeedKey(k, down);
      return Action::None;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // A real touch must not come round again as a mouse click.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return Action::None;
      input.FeedMouseButton(e.type == SDL_MOUSEBUTTONDOWN, ToView(float(e.button.x), float(e.button.y)));
      return Action::None;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return Action::None;
      input.FeedMouseMove(ToView(float(e.motion.x), float(e.motion.y)));
      return Action::None;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Touch positions are fractions of the window.
      const Vec2 p = ToView(e.tfinger.x * float(windowWidth_), e.tfinger.y * float(windowHeight_));
      const int id = FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) return Action::None;
      const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
      input.FeedTouch(id, phase, p);
      // The id is freed only after the Ended phase has been fed, so that last report still carries
      // the finger's own id.
      if (e.type == SDL_FINGERUP)
        fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                      [&](const auto& f) { return f.first == e.tfinger.fingerId; }),
                       fingers_.end());
      return Action::None;
    }
    case SDL_CONTROLLERDEVICEADDED:
      AddController(e.cdevice.which);
      return Action::None;
    case SDL_CONTROLLERDEVICEREMOVED:
      RemoveController(e.cdevice.which);
      return Action::None;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const Key k = KeyFromControllerButton(e.cbutton.button, keys_); k != Key::None)
        input.FeedKey(k, e.type == SDL_CONTROLLERBUTTONDOWN);
      return Action::None;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        // Either trigger past half-way holds the guard key.
        triggers_[e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT] = float(e.caxis.value) / 32767.0f;
        const bool held = std::max(triggers_[0], triggers_[1]) > 0.5f;
        // Axis events arrive in a stream, so the key is fed only when the combined state changes.
        // Left at 20000 (0.61) presses guard; right at 10000 (0.31) changes nothing; left falling
        // to 10000 releases it.
        if (held != triggerHeld_) input.FeedKey(keys_.guard, held);
        triggerHeld_ = held;
      }
      return Action::None;
    default:
      return Action::None;
  }
}

}  // namespace platform::sdl
