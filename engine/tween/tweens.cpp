// The ready-made tweens: each reads its start value and writes through the animated part.
#include "engine/tween/tweens.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// Builds tweens for transforms and interface parts on the tween system of whichever world is
// current at the call. Setter and getter hold a plain pointer to the animated part and go through
// Make, or for a path straight to CreatePath. That pointer relies on the target passed along: the
// frame update drops a tween whose target is gone before calling either. The getter supplies the
// start value when the tween starts, replacing the zero vector passed as the start.
TweenSystem& Tweens::System() { return World::Current().GetSystem<TweenSystem>(); }

Tween Tweens::Make(Tracked* target, int components, const Vec4& from, const Vec4& to, float duration, TweenSetter apply,
                   TweenGetter read) {
  World& w = World::Current();
  return w.GetSystem<TweenSystem>().Create(w, target, components, from, to, duration, std::move(apply),
                                           std::move(read));
}

// Matches the exact object the tween was made with. Transform tweens are recorded under their game
// object and interface tweens under the component, so killing by game object leaves a Fade on one
// of its components running.
int Tweens::Kill(const Tracked* target, bool complete) { return System().Kill(target, complete); }

Tween Tweens::Scale(Transform& t, const Vec3& to, float duration) {
  Transform* p = &t;
  return Make(
      &t.gameObject(), 3, Vec4(0.0f), Vec4(to, 0.0f), duration, [p](const Vec4& v) { p->SetLocalScale(Vec3(v)); },
      [p] { return Vec4(p->LocalScale(), 0.0f); });
}

Tween Tweens::ScaleAxis(Transform& t, int axis, float to, float duration) {
  Transform* p = &t;
  return Make(
      &t.gameObject(), 1, Vec4(0.0f), Vec4(to, 0, 0, 0), duration,
      [p, axis](const Vec4& v) {
        // The whole scale is read back on each write, so tweens of the other axes can run at the
        // same time without being overwritten.
        Vec3 s = p->LocalScale();
        s[axis] = v.x;
        p->SetLocalScale(s);
      },
      [p, axis] { return Vec4(p->LocalScale()[axis], 0, 0, 0); });
}

Tween Tweens::Move(Transform& t, const Vec3& to, float duration) {
  Transform* p = &t;
  return Make(
      &t.gameObject(), 3, Vec4(0.0f), Vec4(to, 0.0f), duration, [p](const Vec4& v) { p->SetPosition(Vec3(v)); },
      [p] { return Vec4(p->Position(), 0.0f); });
}

Tween Tweens::LocalMove(Transform& t, const Vec3& to, float duration) {
  Transform* p = &t;
  return Make(
      &t.gameObject(), 3, Vec4(0.0f), Vec4(to, 0.0f), duration, [p](const Vec4& v) { p->SetLocalPosition(Vec3(v)); },
      [p] { return Vec4(p->LocalPosition(), 0.0f); });
}

Tween Tweens::Path(Transform& t, const std::vector<Vec3>& points, float duration, PathType type, int resolution,
                   bool local) {
  World& w = World::Current();
  Transform* p = &t;
  // Each lambda has a type of its own, so both arms are wrapped to give the conditional one common
  // type. Setter and getter must agree on the space: a local start on a path written in world
  // positions would make the object jump as it starts.
  TweenSetter apply = local ? TweenSetter([p](const Vec4& v) { p->SetLocalPosition(Vec3(v)); })
                            : TweenSetter([p](const Vec4& v) { p->SetPosition(Vec3(v)); });
  TweenGetter read = local ? TweenGetter([p] { return Vec4(p->LocalPosition(), 0.0f); })
                           : TweenGetter([p] { return Vec4(p->Position(), 0.0f); });
  // CreatePath copies the points into its record, so the caller's vector need not outlive this
  // call.
  return w.GetSystem<TweenSystem>().CreatePath(w, &t.gameObject(), points.data(), points.size(), type, resolution,
                                               duration, std::move(apply), std::move(read));
}

Tween Tweens::AnchorPos(RectTransform& r, const Vec2& to, float duration) {
  RectTransform* p = &r;
  return Make(
      &r, 2, Vec4(0.0f), Vec4(to, 0, 0), duration, [p](const Vec4& v) { p->anchoredPosition = Vec2(v); },
      [p] { return Vec4(p->anchoredPosition.Get(), 0, 0); });
}

Tween Tweens::AnchorPosX(RectTransform& r, float to, float duration) {
  RectTransform* p = &r;
  // Names just the x member, so an AnchorPosY tween can drive the same rect meanwhile; AnchorPos
  // assigns both.
  return Make(
      &r, 1, Vec4(0.0f), Vec4(to, 0, 0, 0), duration,
      [p](const Vec4& v) { p->anchoredPosition.SetMember(&Vec2::x, v.x); },
      [p] { return Vec4(p->anchoredPosition->x, 0, 0, 0); });
}

Tween Tweens::AnchorPosY(RectTransform& r, float to, float duration) {
  RectTransform* p = &r;
  // A single value travels in v.x, even when it drives y.
  return Make(
      &r, 1, Vec4(0.0f), Vec4(to, 0, 0, 0), duration,
      [p](const Vec4& v) { p->anchoredPosition.SetMember(&Vec2::y, v.x); },
      [p] { return Vec4(p->anchoredPosition->y, 0, 0, 0); });
}

Tween Tweens::Fade(CanvasGroup& g, float alpha, float duration) {
  CanvasGroup* p = &g;
  return Make(
      &g, 1, Vec4(0.0f), Vec4(alpha, 0, 0, 0), duration, [p](const Vec4& v) { p->alpha = v.x; },
      [p] { return Vec4(p->alpha, 0, 0, 0); });
}

Tween Tweens::Fade(Graphic& g, float alpha, float duration) {
  Graphic* p = &g;
  return Make(
      &g, 1, Vec4(0.0f), Vec4(alpha, 0, 0, 0), duration, [p](const Vec4& v) { p->color.SetMember(&Color::a, v.x); },
      [p] { return Vec4(p->color->a, 0, 0, 0); });
}

Tween Tweens::FillAmount(Image& image, float to, float duration) {
  Image* p = &image;
  // From a fill of 0.2 to 1, an eased fraction of 0.5 writes 0.2 + 0.8 * 0.5 = 0.6.
  return Make(
      &image, 1, Vec4(0.0f), Vec4(to, 0, 0, 0), duration, [p](const Vec4& v) { p->fillAmount = v.x; },
      [p] { return Vec4(p->fillAmount.Get(), 0, 0, 0); });
}

Tween Tweens::Tint(Graphic& g, const Color& to, float duration) {
  Graphic* p = &g;
  // Alpha is written along with the colour. If a Fade runs on the same graphic, both write alpha
  // each frame and the tween in the later slot has the last word.
  return Make(
      &g, 4, Vec4(0.0f), Vec4(to.r, to.g, to.b, to.a), duration,
      [p](const Vec4& v) { p->color = Color(v.x, v.y, v.z, v.w); },
      [p] {
        const Color& c = p->color;
        return Vec4(c.r, c.g, c.b, c.a);
      });
}

}  // namespace engine
