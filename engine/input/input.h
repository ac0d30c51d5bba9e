// Touches and keys as the game reads them, and the feed the platform fills. The platform queues what
// happened (touch began/moved/ended/cancelled, key down/up, the mouse) before a frame; the input
// phase of that frame turns the queue into this frame's state, which holds until the next frame.
//
// Touches: one entry per finger down, in the order the fingers went down. Each finger has exactly one
// phase per frame. A finger that goes down and up between two frames is seen as Began in one frame and
// Ended in the next, so no tap is lost; the same holds for an end and a new begin of one finger id.
// Fingers with no news this frame are Stationary. Positions are screen pixels with the origin at the
// bottom-left corner and y up (the interface's convention too).
//
// The mouse is finger 0 while its button is held. A backend that also has real touches gives them
// other finger ids.
//
// Keys: held, went down this frame, went up this frame. Read inside a physics step (OnFixedUpdate),
// "went down" and "went up" mean since the previous physics step instead, so a press is seen by
// exactly one step whether the frame ran no step or several.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/system.h"
#include "engine/input/keys.h"

namespace engine {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Cancelled };

std::string_view TouchPhaseName(TouchPhase phase);

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position{0.0f};       // screen pixels, bottom-left origin
  Vec2 deltaPosition{0.0f};  // movement since the previous frame
  Vec2 startPosition{0.0f};  // where the finger went down
};

class InputSystem final : public System {
 public:
  // Fingers tracked at once; further fingers are ignored until one lifts.
  static constexpr int kMaxTouches = 10;

  InputSystem();
  // The input of World::Current().
  static InputSystem& Get();

  // ---- what the game reads (this frame's state) ----
  int TouchCount() const { return touchCount_; }
  // Index order is the order the fingers went down. Out of range reads an empty Cancelled touch.
  const Touch& GetTouch(int index) const;
  // The finger's touch this frame, or null when that finger is not down.
  const Touch* FindTouch(int fingerId) const;
  const Touch* begin() const { return touches_.data(); }
  const Touch* end() const { return touches_.data() + touchCount_; }

  bool GetKey(Key key) const;
  bool GetKeyDown(Key key) const;
  bool GetKeyUp(Key key) const;
  bool AnyKey() const;
  // -1, 0 or 1 from the keys: "Horizontal" is A/D and Left/Right, "Vertical" is S/W and Down/Up.
  // Any other name reads 0.
  float GetAxisRaw(std::string_view axis) const;

  // Where the mouse was last reported (screen pixels), held or not.
  Vec2 MousePosition() const { return mousePosition_; }

  // ---- the platform's feed (queued; applied in the next input phase) ----
  void FeedTouch(int fingerId, TouchPhase phase, Vec2 position);
  void FeedKey(Key key, bool down);
  void FeedMouseButton(bool down, Vec2 position);
  void FeedMouseMove(Vec2 position);
  // The window lost focus or the app went to the background: every touch is cancelled and every
  // held key goes up.
  void FeedReleaseAll();
  // The window or app lost the player's attention (focus gone, minimised, in the background): as
  // FeedReleaseAll, and the next input phase reports FocusLost() for one frame, so the game can pause.
  void FeedFocusLost();
  // True in the frame after FeedFocusLost.
  bool FocusLost() const { return focusLost_; }

  // ---- frame hooks ----
  int Order() const override { return -100; }  // before anything that reads touches
  void Attach(World& world) override { world_ = &world; }
  void Input(World& world) override;
  void FixedStep(World& world, float dt) override;

 private:
  enum class Kind : uint8_t { Touch, Key, MouseMove, FocusLost };
  struct Event {
    Kind kind = Kind::Touch;
    TouchPhase phase = TouchPhase::Began;
    Key key = Key::None;
    bool down = false;
    int fingerId = 0;
    Vec2 position{0.0f};
  };

  void ApplyTouch(const Event& e, std::vector<int>& deferredFingers);
  int IndexOf(int fingerId) const;
  bool InFixedStep() const;

  std::array<Touch, kMaxTouches> touches_{};
  std::array<bool, kMaxTouches> settled_{};  // the finger's phase for this frame is decided
  int touchCount_ = 0;

  std::array<bool, kKeyCount> held_{};
  std::array<bool, kKeyCount> down_{};
  std::array<bool, kKeyCount> up_{};
  std::array<bool, kKeyCount> downSinceStep_{};
  std::array<bool, kKeyCount> upSinceStep_{};

  Vec2 mousePosition_{0.0f};
  bool mouseHeldFed_ = false;
  bool focusLost_ = false;  // as fed so far, for turning mouse motion into finger 0 moves

  std::vector<Event> queue_;
  std::vector<Event> carried_;  // events held back for the next frame
  std::vector<int> deferredFingers_;
  World* world_ = nullptr;
};

}  // namespace engine
