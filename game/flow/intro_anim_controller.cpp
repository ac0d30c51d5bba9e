// The intro's director and actors (see intro_anim_controller.h).
#include "game/flow/intro_anim_controller.h"

#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/timeline/timeline_player.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/core/time_control.h"

namespace game {

namespace {

// Moves every child of `from` under `to`, keeping each child's local position and rotation.
void MoveChildren(engine::Transform& from, engine::Transform& to) {
  // The list is copied first because SetParent changes the children of the transform being walked.
  const std::vector<engine::Transform*> children = from.Children();
  for (engine::Transform* child : children) child->SetParent(&to, false);
}

}  // namespace

void IntroAnimController::OnEnable() {
  // Reads the stored level, not the cache. Levels 4, 8 and 12 return here before anything is
  // subscribed and before time is slowed.
  if (Attributes::ProgressLevel() % 4 == 0) {  // a bonus level opens without an intro
    gameObject().SetActive(false);
    return;
  }
  if (isDirector) {
    TimeControl::SetImmediately(customTimeScale, false, true);
    // The first touch makes GameLoop set the time scale to 1 and then raise RoundBegin, so normal
    // speed is back before the intro is taken down.
    AddEvent(EventName::RoundBegin, IntAction::Of<&IntroAnimController::TimeLineEnded>(this));
    return;
  }
  AddEvent(EventName::TimeLineEnded, IntAction::Of<&IntroAnimController::NonDirectorEnd>(this));
  // Called directly and not through an event: an actor takes its fighter's body as soon as it is
  // enabled.
  NonDirectorBegin(0);
}

void IntroAnimController::OnStart() {
  if (!isDirector) return;
  // A director without a TimelinePlayer still raises TimeLineBegin.
  if (engine::TimelinePlayer* player = GetComponent<engine::TimelinePlayer>()) player->Play();
  Events::TimeLineBegin(0);
}

// With both flags set, the player wins. The result is null when that side has no fighter yet.
FighterController* IntroAnimController::SideFighter() const {
  if (isPlayer) return Fighter::Player.Get();
  if (isOpponent) return Fighter::Opponent.Get();
  return nullptr;
}

void IntroAnimController::NonDirectorBegin(int) {
  if (!isPlayer && !isOpponent) {
    if (replaceWith) replaceWith->SetActive(false);
    return;
  }
  FighterController* fighter = SideFighter();
  if (!fighter || wearing_) return;
  // The actor's own stand-in body goes.
  const std::vector<engine::Transform*> own = transform().Children();
  for (engine::Transform* child : own) {
    child->SetParent(nullptr, false);
    child->gameObject().SetActive(false);
    world().Destroy(child->gameObject());
  }
  engine::Animator* fighterAnimator = fighter->animator.Get();
  engine::Animator* actorAnimator = GetComponent<engine::Animator>();
  // Off for as long as the body is away, so the fighter's animator does not work against the
  // actor's.
  if (fighterAnimator) fighterAnimator->SetEnabled(false);
  // The moved skeleton is the fighter's, so the actor's animator needs the avatar that describes
  // it.
  if (actorAnimator && fighterAnimator) actorAnimator->SetAvatar(fighterAnimator->GetAvatar());
  // The actor stands where its fighter stands (the fighters' place on the path carries over from
  // level to level) and the body keeps its size (a boss is bigger than the actor's stand-in).
  transform().SetPosition(fighter->transform().Position());
  // Position, rotation and scale are matched before the children move: they keep their local
  // values, so their parent's transform decides where they appear.
  transform().SetRotation(fighter->transform().Rotation());
  // Kept for NonDirectorEnd. An actor of scale 1 that wears a fighter of scale 1.5 stands at 1.5
  // during the intro and returns to 1 afterwards.
  ownScale_ = transform().LocalScale();
  transform().SetLocalScale(fighter->transform().LocalScale());
  MoveChildren(fighter->transform(), transform());
  // Must follow MoveChildren, as Rebind looks up the bones in the hierarchy it finds at that
  // moment.
  if (actorAnimator) actorAnimator->Rebind();
  wearing_ = fighter;
}

void IntroAnimController::NonDirectorEnd(int) {
  if (!isPlayer && !isOpponent) {
    if (replaceWith) replaceWith->SetActive(true);
    return;
  }
  FighterController* fighter = wearing_.Get();
  // Forgotten before anything else, so a second call finds no fighter and changes nothing.
  wearing_.Reset();
  if (!fighter) return;
  MoveChildren(transform(), fighter->transform());
  transform().SetLocalScale(ownScale_);
  if (engine::Animator* fighterAnimator = fighter->animator.Get()) {
    // Rebinds once the children are home and before the animator is switched on, so it starts on
    // the returned bones.
    fighterAnimator->Rebind();
    fighterAnimator->SetEnabled(true);
  }
}

void IntroAnimController::TimeLineEnded(int) {
  // Raised while the object is still active: the actors below it have to hand their bodies back
  // before they are switched off with it.
  Events::TimeLineEnded(0);
  gameObject().SetActive(false);
}

void IntroAnimController::SetTimescale(float scale) {
  // The speed grows as the scale shrinks: scale 0.5 gives 0.8 and scale 0.1 gives 4. Zero would
  // divide by zero and takes speed 1.
  const float speed = scale == 0.0f ? 1.0f : 0.4f / scale;
  TimeControl::SmoothChangeTimeScale(scale, speed, TimeControl::ControlType::Immediate, true, 0.0f);
}

// A timeline argument of 35 becomes the scale 0.35.
void IntroAnimController::SetTimescaleHundredths(int hundredths) { SetTimescale(float(hundredths) / 100.0f); }

// Returns to the intro's own customTimeScale, not to 1. The speed comes from the scale in force
// now: from 0.1 it is 4, from 0.8 it is 0.5, from a standstill 1.
void IntroAnimController::NormalizeTimescale(int) {
  const float current = world().time().timeScale;
  const float speed = current == 0.0f ? 1.0f : 0.4f / current;
  TimeControl::SmoothChangeTimeScale(customTimeScale, speed, TimeControl::ControlType::Immediate, true, 0.0f);
}

namespace {
const engine::Registration<IntroAnimController> kIntroAnimController("IntroAnimController", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("isDirector", &IntroAnimController::isDirector);
  t.Field("isPlayer", &IntroAnimController::isPlayer);
  t.Field("isOpponent", &IntroAnimController::isOpponent);
  t.Field("replaceWith", &IntroAnimController::replaceWith);
  t.Field("customTimeScale", &IntroAnimController::customTimeScale);
  t.Operation("TimeLineEnded", &IntroAnimController::TimeLineEnded);
  t.Operation("NonDirectorBegin", &IntroAnimController::NonDirectorBegin);
  t.Operation("NonDirectorEnd", &IntroAnimController::NonDirectorEnd);
  // A timeline call carries an int: the scale in hundredths.
  t.Operation("SetTimescale", &IntroAnimController::SetTimescaleHundredths);
  t.Operation("NormalizeTimescale", &IntroAnimController::NormalizeTimescale);
});
}  // namespace

}  // namespace game
