// Turns the platform's queued happenings into each frame's touch list and key state.
#include "engine/input/input.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

std::string_view TouchPhaseName(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began:
      return "began";
    case TouchPhase::Moved:
      return "moved";
    case TouchPhase::Stationary:
      return "stationary";
    case TouchPhase::Ended:
      return "ended";
    case TouchPhase::Cancelled:
      return "cancelled";
  }
  return "?";
}

InputSystem::InputSystem() {
  // Feeds come in bursts of a few events a frame; room for far more keeps the frame allocation-free.
  queue_.reserve(256);
  carried_.reserve(256);
  deferredFingers_.reserve(kMaxTouches * 2);
}

InputSystem& InputSystem::Get() { return World::Current().GetSystem<InputSystem>(); }

const Touch& InputSystem::GetTouch(int index) const {
  static const Touch kNone{-1, TouchPhase::Cancelled};
  return index >= 0 && index < touchCount_ ? touches_[size_t(index)] : kNone;
}

int InputSystem::IndexOf(int fingerId) const {
  for (int i = 0; i < touchCount_; ++i)
    if (touches_[size_t(i)].fingerId == fingerId) return i;
  return -1;
}

const Touch* InputSystem::FindTouch(int fingerId) const {
  const int i = IndexOf(fingerId);
  return i >= 0 ? &touches_[size_t(i)] : nullptr;
}

bool InputSystem::InFixedStep() const { return world_ && world_->time().inFixedStep; }

bool InputSystem::GetKey(Key key) const {
  const int k = int(key);
  return k > 0 && k < kKeyCount && held_[size_t(k)];
}

bool InputSystem::GetKeyDown(Key key) const {
  const int k = int(key);
  if (k <= 0 || k >= kKeyCount) return false;
  return InFixedStep() ? downSinceStep_[size_t(k)] : down_[size_t(k)];
}

bool InputSystem::GetKeyUp(Key key) const {
  const int k = int(key);
  if (k <= 0 || k >= kKeyCount) return false;
  return InFixedStep() ? upSinceStep_[size_t(k)] : up_[size_t(k)];
}

bool InputSystem::AnyKey() const {
  return std::any_of(held_.begin(), held_.end(), [](bool h) { return h; });
}

float InputSystem::GetAxisRaw(std::string_view axis) const {
  auto pair = [this](Key neg1, Key neg2, Key pos1, Key pos2) {
    float v = 0.0f;
    if (GetKey(pos1) || GetKey(pos2)) v += 1.0f;
    if (GetKey(neg1) || GetKey(neg2)) v -= 1.0f;
    return v;
  };
  if (axis == "Horizontal") return pair(Key::A, Key::Left, Key::D, Key::Right);
  if (axis == "Vertical") return pair(Key::S, Key::Down, Key::W, Key::Up);
  return 0.0f;
}

// ---- feed ---------------------------------------------------------------------------------------

void InputSystem::FeedTouch(int fingerId, TouchPhase phase, Vec2 position) {
  if (phase == TouchPhase::Stationary) return;  // derived, never fed
  Event e;
  e.kind = Kind::Touch;
  e.phase = phase;
  e.fingerId = fingerId;
  e.position = position;
  queue_.push_back(e);
}

void InputSystem::FeedKey(Key key, bool down) {
  if (key == Key::None || int(key) >= kKeyCount) return;
  Event e;
  e.kind = Kind::Key;
  e.key = key;
  e.down = down;
  queue_.push_back(e);
}

void InputSystem::FeedMouseButton(bool down, Vec2 position) {
  FeedMouseMove(position);
  if (down == mouseHeldFed_) return;
  mouseHeldFed_ = down;
  FeedTouch(0, down ? TouchPhase::Began : TouchPhase::Ended, position);
}

void InputSystem::FeedMouseMove(Vec2 position) {
  Event e;
  e.kind = Kind::MouseMove;
  e.position = position;
  queue_.push_back(e);
  if (mouseHeldFed_) FeedTouch(0, TouchPhase::Moved, position);
}

void InputSystem::FeedReleaseAll() {
  mouseHeldFed_ = false;
  // Fingers that are down now or go down in events not yet applied.
  for (int i = 0; i < touchCount_; ++i)
    FeedTouch(touches_[size_t(i)].fingerId, TouchPhase::Cancelled, touches_[size_t(i)].position);
  const size_t n = queue_.size();
  for (size_t i = 0; i < n; ++i)
    if (queue_[i].kind == Kind::Touch && queue_[i].phase == TouchPhase::Began)
      FeedTouch(queue_[i].fingerId, TouchPhase::Cancelled, queue_[i].position);
  for (int k = 1; k < kKeyCount; ++k)
    if (held_[size_t(k)]) FeedKey(Key(k), false);
  for (size_t i = 0; i < n; ++i)
    if (queue_[i].kind == Kind::Key && queue_[i].down) FeedKey(queue_[i].key, false);
}

void InputSystem::FeedFocusLost() {
  FeedReleaseAll();
  Event e;
  e.kind = Kind::FocusLost;
  queue_.push_back(e);
}

// ---- the input phase ------------------------------------------------------------------------------

void InputSystem::ApplyTouch(const Event& e, std::vector<int>& deferredFingers) {
  const bool deferred = std::find(deferredFingers.begin(), deferredFingers.end(), e.fingerId) != deferredFingers.end();
  auto defer = [&] {
    carried_.push_back(e);
    if (!deferred) deferredFingers.push_back(e.fingerId);
  };
  if (deferred) return defer();  // keep this finger's events in order

  const int i = IndexOf(e.fingerId);
  if (i < 0) {
    if (e.phase != TouchPhase::Began) return;  // news of a finger that is not down (or was refused)
    if (touchCount_ == kMaxTouches) {
      Log::Debug("Touch of finger {} ignored: {} fingers already down", e.fingerId, kMaxTouches);
      return;
    }
    Touch& t = touches_[size_t(touchCount_)];
    t.fingerId = e.fingerId;
    t.phase = TouchPhase::Began;
    t.position = t.startPosition = e.position;
    t.deltaPosition = Vec2(0.0f);
    settled_[size_t(touchCount_)] = true;
    ++touchCount_;
    return;
  }

  Touch& t = touches_[size_t(i)];
  const bool over = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
  switch (e.phase) {
    case TouchPhase::Began:
      // The finger lifted this frame and went down again: the new touch starts next frame. A begin
      // for a finger that is still down carries no news beyond its position.
      if (over) return defer();
      [[fallthrough]];
    case TouchPhase::Moved:
      if (over) return defer();
      t.deltaPosition += e.position - t.position;
      t.position = e.position;
      if (!settled_[size_t(i)]) t.phase = TouchPhase::Moved;
      return;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
      // A touch seen as Began (or already over) this frame keeps that phase; the end follows next frame.
      if (settled_[size_t(i)]) return defer();
      t.deltaPosition += e.position - t.position;
      t.position = e.position;
      t.phase = e.phase;
      settled_[size_t(i)] = true;
      return;
    case TouchPhase::Stationary:
      return;
  }
}

void InputSystem::Input(World&) {
  // Touches that ended last frame leave the list; the rest start the frame stationary.
  int out = 0;
  for (int i = 0; i < touchCount_; ++i) {
    const Touch& t = touches_[size_t(i)];
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) continue;
    touches_[size_t(out)] = t;
    touches_[size_t(out)].phase = TouchPhase::Stationary;
    touches_[size_t(out)].deltaPosition = Vec2(0.0f);
    settled_[size_t(out)] = false;
    ++out;
  }
  touchCount_ = out;
  down_.fill(false);
  up_.fill(false);
  focusLost_ = false;

  // Events held back last frame come first, then this frame's, in the order they were fed.
  std::swap(queue_, carried_);
  queue_.insert(queue_.end(), carried_.begin(), carried_.end());
  carried_.clear();
  deferredFingers_.clear();
  for (const Event& e : queue_) {
    switch (e.kind) {
      case Kind::Touch:
        ApplyTouch(e, deferredFingers_);
        break;
      case Kind::MouseMove:
        mousePosition_ = e.position;
        break;
      case Kind::FocusLost:
        focusLost_ = true;
        break;
      case Kind::Key: {
        const size_t k = size_t(e.key);
        if (e.down && !held_[k]) {
          held_[k] = true;
          down_[k] = downSinceStep_[k] = true;
        } else if (!e.down && held_[k]) {
          held_[k] = false;
          up_[k] = upSinceStep_[k] = true;
        }
        break;
      }
    }
  }
  queue_.clear();
}

void InputSystem::FixedStep(World&, float) {
  // Runs after every component's OnFixedUpdate of the step: the step has seen its presses.
  downSinceStep_.fill(false);
  upSinceStep_.fill(false);
}

}  // namespace engine
