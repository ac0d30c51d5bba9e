// Keys as fingers (see key_shortcut.h).
#include "game/ui/key_shortcut.h"

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace game {

void KeyShortcut::OnCreate() {
  key_ = engine::KeyFromName(key);
  alternate_ = alternateKey.empty() ? engine::Key::None : engine::KeyFromName(alternateKey);
  if (key_ == engine::Key::None)
    engine::Log::Warning("KeyShortcut on {}: unknown key \"{}\"", gameObject().Name(), key);
  finger_ = nextFinger_++;
  input_ = &world().GetSystem<engine::InputSystem>();
}

bool KeyShortcut::Held() const {
  const engine::InputSystem& input = *input_;
  return (key_ != engine::Key::None && input.GetKey(key_)) ||
         (alternate_ != engine::Key::None && input.GetKey(alternate_));
}

engine::Vec2 KeyShortcut::ScreenPoint() const {
  if (GetComponent<engine::RectTransform>()) return engine::SpaceOf(gameObject()).ScreenRect().Center();
  return world().GetSystem<engine::EventSystem>().CanvasToScreen(canvasPoint);
}

bool KeyShortcut::Tapped() const {
  // Down and up again between two frames: the key is not held now, but it went down.
  const engine::InputSystem& input = *input_;
  return (key_ != engine::Key::None && input.GetKeyDown(key_)) ||
         (alternate_ != engine::Key::None && input.GetKeyDown(alternate_));
}

void KeyShortcut::OnUpdate() {
  const bool held = Held();
  engine::InputSystem& input = *input_;
  if (!held && !down_ && Tapped()) {
    // A press shorter than a frame is a tap all the same: the finger goes down and lifts again
    // (the input shows the two phases in two frames), as a quick finger would.
    point_ = ScreenPoint();
    input.FeedTouch(finger_, engine::TouchPhase::Began, point_);
    input.FeedTouch(finger_, engine::TouchPhase::Ended, point_);
    return;
  }
  if (held == down_) return;
  if (held) point_ = ScreenPoint();  // the finger stays where it went down
  input.FeedTouch(finger_, held ? engine::TouchPhase::Began : engine::TouchPhase::Ended, point_);
  down_ = held;
}

void KeyShortcut::OnDisable() {
  // A finger must not stay down on a button that went away.
  if (!down_) return;
  world().GetSystem<engine::InputSystem>().FeedTouch(finger_, engine::TouchPhase::Ended, point_);
  down_ = false;
}

namespace {
const engine::Registration<KeyShortcut> kKeyShortcut("KeyShortcut", [](auto& t) {
  t.Field("key", &KeyShortcut::key);
  t.Field("alternateKey", &KeyShortcut::alternateKey);
  t.Field("canvasPoint", &KeyShortcut::canvasPoint);
});
}  // namespace

}  // namespace game
