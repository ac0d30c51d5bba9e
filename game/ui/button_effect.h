// The fight buttons' press feedback: pressing shows the button's highlight at full strength and
// shrinks the button a little; releasing restores its size and fades the highlight out over about
// a sixth of a second of game time. The guard button also carries the guard itself: held, the
// player guards. Its operations are bound to the button's press and release in the scene.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"

namespace engine {
class Image;
}

namespace game {

class ButtonEffect : public engine::Component {
 public:
  bool isGuardButton = false;
  engine::Handle<engine::Image> hoverImage;  // the highlight; the image on this object when not set
  engine::Color defaultColor;
  engine::Vec3 defaultScale{1.0f};
  engine::RoutineId currentCo;

  void HoverBegin();
  void HoverEnd();
  void GuardBegin();
  void GuardEnd();

  void OnStart() override;

 private:
  engine::Routine FadeOut();
};

}  // namespace game
