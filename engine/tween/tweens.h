// Ready-made tweens of the current world (World::Current): values through a setter, transforms
// (scale, world and local move, a path through points) and the interface (anchored position,
// canvas-group fade, image fill amount, graphic colour and alpha). Each dies with the object or
// component it animates. Start values are read when the tween starts, after its delay.
#pragma once

#include <utility>
#include <vector>

#include "engine/tween/tween.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
class Transform;
class World;

struct Tweens {
  static TweenSystem& System();

  // Values through a setter, from and to given. `target` (may be null) is what the tween dies with.
  template <class F>
  static Tween Value(Tracked* target, float from, float to, float duration, F setter) {
    return Make(target, 1, Vec4(from, 0, 0, 0), Vec4(to, 0, 0, 0), duration,
                [s = std::move(setter)](const Vec4& v) { s(v.x); });
  }
  template <class F>
  static Tween Value(Tracked* target, const Vec2& from, const Vec2& to, float duration, F setter) {
    return Make(target, 2, Vec4(from, 0, 0), Vec4(to, 0, 0), duration,
                [s = std::move(setter)](const Vec4& v) { s(Vec2(v)); });
  }
  template <class F>
  static Tween Value(Tracked* target, const Vec3& from, const Vec3& to, float duration, F setter) {
    return Make(target, 3, Vec4(from, 0), Vec4(to, 0), duration,
                [s = std::move(setter)](const Vec4& v) { s(Vec3(v)); });
  }
  template <class F>
  static Tween Value(Tracked* target, const Color& from, const Color& to, float duration, F setter) {
    return Make(target, 4, Vec4(from.r, from.g, from.b, from.a), Vec4(to.r, to.g, to.b, to.a), duration,
                [s = std::move(setter)](const Vec4& v) { s(Color(v.x, v.y, v.z, v.w)); });
  }

  // Transforms (local scale; world or local position).
  static Tween Scale(Transform& t, const Vec3& to, float duration);
  static Tween Scale(Transform& t, float to, float duration) { return Scale(t, Vec3(to), duration); }
  static Tween ScaleX(Transform& t, float to, float duration) { return ScaleAxis(t, 0, to, duration); }
  static Tween ScaleY(Transform& t, float to, float duration) { return ScaleAxis(t, 1, to, duration); }
  static Tween ScaleZ(Transform& t, float to, float duration) { return ScaleAxis(t, 2, to, duration); }
  static Tween Move(Transform& t, const Vec3& to, float duration);
  static Tween LocalMove(Transform& t, const Vec3& to, float duration);
  // Along straight segments or a smooth curve (Catmull-Rom, `resolution` samples per segment)
  // from where the object is when the tween starts through each point; world or local positions.
  static Tween Path(Transform& t, const std::vector<Vec3>& points, float duration, PathType type = PathType::Linear,
                    int resolution = 10, bool local = false);

  // The interface.
  static Tween AnchorPos(RectTransform& r, const Vec2& to, float duration);
  static Tween AnchorPosX(RectTransform& r, float to, float duration);
  static Tween AnchorPosY(RectTransform& r, float to, float duration);
  static Tween Fade(CanvasGroup& g, float alpha, float duration);
  static Tween Fade(Graphic& g, float alpha, float duration);
  static Tween FillAmount(Image& image, float to, float duration);
  static Tween Tint(Graphic& g, const Color& to, float duration);

  // Kills every tween of an object or component (of the current world). Returns how many.
  static int Kill(const Tracked* target, bool complete = false);

 private:
  static Tween Make(Tracked* target, int components, const Vec4& from, const Vec4& to, float duration,
                    TweenSetter apply, TweenGetter read = {});
  static Tween ScaleAxis(Transform& t, int axis, float to, float duration);
};

}  // namespace engine
