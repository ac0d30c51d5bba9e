// The desktop keyboard as a second pair of thumbs: while its key is held, a finger of its own rests
// on the middle of this object's rectangle, so a key presses and releases a button exactly as a
// finger would (through the same hit test, interactable flags and canvas groups), and keys held
// together act like several fingers. A key pressed and let go between two frames still taps. On an
// object without a rectangle the finger taps the screen at
// `canvasPoint` instead: the arena, outside the interface, which begins a round.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/input/keys.h"

namespace engine {
class InputSystem;
}  // namespace engine

namespace game {

class KeyShortcut : public engine::Component {
 public:
  // Fingers of the keyboard start here, well clear of the ids the platform gives real fingers.
  static constexpr int kFirstFinger = 1000;

  std::string key;                            // a key name ("X", "Space", "LeftShift")
  std::string alternateKey;                   // optional second key for the same finger
  engine::Vec2 canvasPoint{540.0f, 1100.0f};  // reference-canvas units, for objects without a rectangle

  void OnCreate() override;
  void OnUpdate() override;
  void OnDisable() override;

  // The finger id this shortcut presses with (taken when created).
  int Finger() const { return finger_; }
  // Test fixtures: the next shortcut created takes the first keyboard finger again.
  static void ResetStatics() { nextFinger_ = kFirstFinger; }

 private:
  engine::Vec2 ScreenPoint() const;
  bool Held() const;
  bool Tapped() const;

  engine::Key key_ = engine::Key::None;
  engine::Key alternate_ = engine::Key::None;
  int finger_ = 0;
  // The world's input, taken when created: systems live as long as their world.
  engine::InputSystem* input_ = nullptr;
  bool down_ = false;
  engine::Vec2 point_{0.0f};

  static inline int nextFinger_ = kFirstFinger;
};

}  // namespace game
