// Kept interface layout spaces (see kept_space.h).
#include "game/ui/kept_space.h"

#include <cstring>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/screen.h"

namespace game {

namespace {

bool SameBytes(const engine::Vec3& a, const engine::Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

KeptSpace::CanvasInputs KeptSpace::InputsOf(const engine::GameObject& object) const {
  CanvasInputs in;
  in.screen = object.world().GetSystem<engine::Screen>().Size();
  if (canvas_) {
    in.mode = canvas_->scaleMode;
    in.referenceResolution = canvas_->referenceResolution;
    in.match = canvas_->matchWidthOrHeight;
    in.factor = canvas_->scaleFactor;
  }
  return in;
}

bool KeptSpace::Holds(const engine::GameObject& object) const {
  if (!valid_ || !chained_ || object_ != &object || hierarchy_ != object.world().HierarchyVersion()) return false;
  for (int i = 0; i < count_; ++i) {
    const Link& link = links_[size_t(i)];
    if (link.rect && link.rect->Version() != link.version) return false;
    if (!SameBytes(link.transform->LocalScale(), link.scale)) return false;
  }
  // Compared field by field as bytes would be stricter; a setting that compares equal lays out alike.
  return InputsOf(object) == inputs_;
}

void KeptSpace::Take(const engine::GameObject& object) {
  object_ = &object;
  hierarchy_ = object.world().HierarchyVersion();
  canvas_ = nullptr;
  count_ = 0;
  chained_ = true;
  // The same walk as SpaceOf: up to the topmost canvas, whose covered space the layout starts from.
  int top = -1;
  int n = 0;
  for (const engine::Transform* t = &object.transform(); t; t = t->Parent()) {
    if (n == kMaxLinks) {
      chained_ = false;
      break;
    }
    const engine::GameObject& o = t->gameObject();
    Link& link = links_[size_t(n)];
    link.transform = t;
    link.rect = o.GetComponent<engine::RectTransform>();
    link.version = link.rect ? link.rect->Version() : 0;
    link.scale = t->LocalScale();
    if (const engine::Canvas* c = o.GetComponent<engine::Canvas>()) {
      top = n;
      canvas_ = c;
    }
    ++n;
  }
  // Above the topmost canvas nothing takes part; without a canvas the whole chain does.
  count_ = top >= 0 ? top : n;
  inputs_ = InputsOf(object);
  valid_ = true;
  if (!chained_) {
    space_ = engine::SpaceOf(object);
    return;
  }
  // Laid out top down from what the walk noted, as SpaceOf does it.
  engine::UiSpace space;
  if (canvas_) {
    space = canvas_->CoveredSpace();
  } else {
    const engine::Screen& screen = object.world().GetSystem<engine::Screen>();
    space.local = engine::Rect(0.0f, 0.0f, float(screen.Width()), float(screen.Height()));
  }
  for (int i = count_ - 1; i >= 0; --i) {
    const Link& link = links_[size_t(i)];
    const engine::RectTransform* rt = link.rect;
    if (!rt) continue;
    space = space.Child(rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, rt->sizeDelta,
                        engine::Vec2(link.scale.x, link.scale.y));
  }
  space_ = space;
}

const engine::UiSpace& KeptSpace::Of(const engine::GameObject& object) {
  if (!Holds(object)) Take(object);
  return space_;
}

}  // namespace game
