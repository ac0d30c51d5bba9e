// The finishing attack's camera moment and slam (see finisher_moment.h).
#include "game/presentation/finisher_moment.h"

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/camera_rig/camera_rig.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/haptics/haptics.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/core/events.h"

namespace game {

namespace {
// Watches the player's animator for the finisher state and gives the camera rig its live priority
// for the length of the moment. OnUpdate opens the moment, the first PlayerHit after that adds the
// slam, the shake and the haptic pulse, and RoundReset closes it. live_ and landed_ carry this
// between the calls, so Impact does nothing outside a moment and acts once within it.
const int kFinisher = engine::Animator::StringToHash("Finisher");
}  // namespace

void FinisherMoment::OnCreate() {
  rig = GetComponent<engine::CameraRig>();
  slam = GetComponent<engine::AudioSource>();
  // Starts the rig at 0 whatever priority it was set up with, matching what End restores.
  if (engine::CameraRig* r = rig.Get()) r->priority = 0;
}

void FinisherMoment::OnEnable() {
  AddEvent(EventName::PlayerHit, IntAction::Of<&FinisherMoment::Impact>(this));
  AddEvent(EventName::RoundReset, IntAction::Of<&FinisherMoment::End>(this));
}

void FinisherMoment::OnUpdate() {
  // Once open, the moment no longer depends on the animator: leaving the finisher state does not
  // end it, only End does.
  if (live_) return;
  const FighterController* player = Fighter::Player.Get();
  const engine::Animator* a = player ? player->animator.Get() : nullptr;
  if (!a || a->GetCurrentAnimatorStateInfo(0).shortNameHash != kFinisher) return;
  live_ = true;
  landed_ = false;
  if (engine::CameraRig* r = rig.Get()) r->priority = livePriority;
}

void FinisherMoment::Impact(int) {
  if (!live_ || landed_) return;
  landed_ = true;
  // A missing source or clip skips just the sound; the shake and the haptics still follow.
  if (engine::AudioSource* source = slam.Get(); source && source->clip) source->PlayOneShot(source->clip);
  if (engine::Animator* shake = GetComponent<engine::Animator>()) shake->SetTrigger("ShakeHeavy");
  world().GetSystem<engine::Haptics>().Impact(engine::HapticImpact::Heavy);
}

void FinisherMoment::End(int) {
  live_ = false;
  landed_ = false;
  if (engine::CameraRig* r = rig.Get()) r->priority = 0;
}

namespace {
const engine::Registration<FinisherMoment> kFinisherMoment("FinisherMoment", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("livePriority", &FinisherMoment::livePriority);
});
}  // namespace

}  // namespace game
