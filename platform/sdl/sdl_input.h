// SDL events into the engine's input, reusable by any SDL-based loop (the desktop window, the browser
// build's SDL port): keys by name, game-controller buttons and triggers as the keys the game listens
// to, the mouse as finger 0, touch fingers as small ids of their own, and window events as the few
// actions a loop must take itself (quit, hide, show, focus, resize, and the loop's own keys F1, F11
// and F12, which never reach the game).
//
//   SdlInput in(options.controller);
//   in.SetLayout(windowW, windowH, drawableW, drawableH, viewX, viewY);
//   while (SDL_PollEvent(&e))
//     switch (in.Translate(e, world.GetSystem<engine::InputSystem>())) { case SdlInput::Action::Quit: ... }
#pragma once

#include <SDL.h>

#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/keys.h"
#include "platform/sdl/controller_keys.h"

namespace engine {
class InputSystem;
}  // namespace engine

namespace platform::sdl {

// The engine's key for an SDL key code; Key::None for keys the game has no name for.
engine::Key KeyFromSdl(SDL_Keycode key);
// The key a controller button presses; Key::None for buttons without one.
engine::Key KeyFromControllerButton(Uint8 button, const ControllerKeys& keys);

class SdlInput {
 public:
  // What the loop must do about an event (everything else went into the input).
  enum class Action {
    None,
    Quit,              // the window was closed
    Hidden,            // minimised, hidden, or the app went to the background: stop running frames
    Shown,             // back
    FocusLost,         // keys and fingers were released; the game was told (InputSystem::FocusLost)
    Resized,           // lay the view out again
    ToggleFullscreen,  // F11
    ToggleOverlay,     // F1
    Screenshot,        // F12
  };

  // Opens the game-controller subsystem (a machine without one plays on; logged).
  explicit SdlInput(ControllerKeys keys = {});
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Where the game view sits: window size in points (events come in points), drawable size in
  // pixels, the view's bottom-left corner in drawable pixels.
  void SetLayout(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight, int viewX, int viewY);
  // Window points (y down) to game-view pixels (y up).
  engine::Vec2 ToView(float x, float y) const;

  Action Translate(const SDL_Event& event, engine::InputSystem& input);

  int OpenControllers() const { return int(controllers_.size()); }

 private:
  void AddController(int index);
  void RemoveController(SDL_JoystickID id);
  int FingerId(SDL_FingerID finger, bool create);

  ControllerKeys keys_;
  bool controllersStarted_ = false;
  std::vector<SDL_GameController*> controllers_;
  float triggers_[2] = {0.0f, 0.0f};
  bool triggerHeld_ = false;
  std::vector<std::pair<SDL_FingerID, int>> fingers_;  // touch fingers get small ids (0 is the mouse)
  int windowWidth_ = 1, windowHeight_ = 1, drawableWidth_ = 1, drawableHeight_ = 1, viewX_ = 0, viewY_ = 0;
};

}  // namespace platform::sdl
