// The effect triggers and their two placement helpers (see particle_trigger.h).
#include "game/presentation/particle_trigger.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/animation/clip_player.h"
#include "engine/audio/audio_source.h"
#include "engine/core/fields.h"
#include "engine/core/layers.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/core/event_name_field.h"
#include "game/flow/level_selector.h"
#include "game/presentation/effect_trace.h"
#include "game/shop/equipment_placer.h"

namespace game {

namespace {

// The pairs of events that mean the same thing for the two sides.
constexpr EventName kSidePairs[][2] = {
    {EventName::PlayerHit, EventName::OpponentHit},
    {EventName::PlayerHitMoment, EventName::OpponentHitMoment},
    {EventName::PlayerWin, EventName::OpponentWin},
    {EventName::PlayerLost, EventName::OpponentLost},
    {EventName::PlayerInjureBegin, EventName::OpponentInjureBegin},
    {EventName::PlayerInjureEnd, EventName::OpponentInjureEnd},
    {EventName::PlayerComboBegin, EventName::OpponentComboBegin},
    {EventName::PlayerComboEnd, EventName::OpponentComboEnd},
    {EventName::PlayerComboInterrupted, EventName::OpponentComboInterrupted},
    {EventName::PlayerTired, EventName::OpponentTired},
    {EventName::PlayerTiredAlert, EventName::OpponentTiredAlert},
    {EventName::PlayerFighterSet, EventName::OpponentFighterSet},
    {EventName::PlayerInputDecided, EventName::OpponentInputDecided},
};

// Null while that side has no fighter set, so the callers here check the result before using it.
FighterController* FighterOf(bool player) { return (player ? Fighter::Player : Fighter::Opponent).Get(); }

// Null both without an animator and when the rig lacks that bone; callers treat the two cases
// alike and fall back or give up.
engine::Transform* Bone(const FighterController& f, engine::HumanBone bone) {
  const engine::Animator* a = f.animator.Get();
  return a ? a->GetBoneTransform(bone) : nullptr;
}

engine::Transform* StaticParent() {
  engine::GameObject* parent = LevelSelector::LevelStaticParent.Get();
  return parent ? &parent->transform() : nullptr;
}

}  // namespace

// Looks in both columns, so it works in either direction: PlayerHit gives OpponentHit, and
// OpponentHit gives PlayerHit. Applying it twice returns the first name, which holds only while no
// event appears in more than one pair.
EventName OtherSideEvent(EventName name) {
  for (const auto& pair : kSidePairs) {
    if (pair[0] == name) return pair[1];
    if (pair[1] == name) return pair[0];
  }
  return name;
}

// The lists themselves are never rewritten; only this flag changes what PlayEvent and StopEvent
// report, and so what Subscribe listens to.
EventName ParticleTrigger::Mirrored(EventName name) const { return mirrored_ ? OtherSideEvent(name) : name; }

void ParticleTrigger::OnCreate() { random_.Seed(world().GetSystem<engine::RenderSystem>().NextEffectSeed()); }

void ParticleTrigger::OnEnable() {
  if (playParticle) particleSystem = GetComponent<engine::ParticleSystem>();
  Subscribe();
  // Read before the move below, because changing the parent can rewrite the local scale; the saved
  // value is put back afterwards when the effect asks for it.
  const engine::Vec3 scale = transform().LocalScale();
  if (unsetParent)
    if (engine::Transform* parent = StaticParent()) transform().SetParent(parent, true);
  if (keepLocalScaleIfUnsetParent) transform().SetLocalScale(scale);
}

// Runs on enable and perhaps once more from OnStart, when the names turn out to need mirroring.
// The fighter-set events at the end follow targetType and are not mirrored.
void ParticleTrigger::Subscribe() {
  for (size_t i = 0; i < playParticleOn.size(); ++i)
    AddEvent(PlayEvent(i), IntAction::Of<&ParticleTrigger::Play>(this));
  for (size_t i = 0; i < stopParticleOn.size(); ++i)
    AddEvent(StopEvent(i), IntAction::Of<&ParticleTrigger::Stop>(this));
  // PlayerHead needs the same event as Player, since a new fighter brings a new head bone. Other
  // has no target to refresh and adds nothing.
  if (targetType == TargetType::Player || targetType == TargetType::PlayerHead)
    AddEvent(EventName::PlayerFighterSet, IntAction::Of<&ParticleTrigger::SetTarget>(this));
  else if (targetType == TargetType::Opponent)
    AddEvent(EventName::OpponentFighterSet, IntAction::Of<&ParticleTrigger::SetTarget>(this));
}

void ParticleTrigger::OnStart() {
  // Remembered so that OnUpdate can tell an item that has gone from an effect that never had one.
  hadItem_ = bool(connectTo);
  // A fighter-set event may already have filled the target since OnEnable; otherwise take
  // whichever fighter stands now.
  if (!isSet) SetTarget(0);
  DecideSide();
  // The side is known only after DecideSide, while OnEnable has already subscribed under the
  // unmirrored names. Those must be removed first, or the opponent's effect would answer the
  // player's events too. The flag is set before Subscribe because the names are computed through
  // it; on a later enable it is still set, so the mirrored names are used at once.
  if (mirrorEventsOnOpponentSide && !isPlayer && !mirrored_) {
    RemoveAllEvents();
    mirrored_ = true;
    Subscribe();
  }
  // Away from the item's own hierarchy, connectTo becomes the link to the item, which is why Play
  // and OnUpdate test it.
  if (isEquipmentParticle)
    if (engine::Transform* parent = StaticParent()) transform().SetParent(parent, true);
}

// A generic effect, or one without an item, goes by its layer; otherwise the item's placer
// decides. An item without a placer counts as the opponent's.
void ParticleTrigger::DecideSide() {
  engine::GameObject* item = connectTo.Get();
  if (isGeneric || !item) {
    isPlayer = gameObject().Layer() == engine::Layers::NameToLayer(playerLayer);
    return;
  }
  const EquipmentPlacer* placer = item->GetComponent<EquipmentPlacer>();
  // The qualified name is needed: inside this class a bare TargetType means the nested enum of
  // what the effect stands on.
  isPlayer = placer && placer->target == game::TargetType::Player;
}

// The argument is ignored; it is there to fit the event signature. When the fighter or its head
// bone is not found, the earlier target and isSet stay as they were.
void ParticleTrigger::SetTarget(int) {
  FighterController* f = nullptr;
  engine::Transform* t = nullptr;
  switch (targetType) {
    case TargetType::Opponent:
      if ((f = Fighter::Opponent.Get())) t = &f->transform();
      break;
    case TargetType::Player:
      if ((f = Fighter::Player.Get())) t = &f->transform();
      break;
    case TargetType::PlayerHead:
      if ((f = Fighter::Player.Get())) t = Bone(*f, engine::HumanBone::Head);
      break;
    case TargetType::Other:
      return;
  }
  if (!t) return;
  target = &t->gameObject();
  isSet = true;
}

// Runs the tests in order and then either plays at once or starts the delay. They are not repeated
// when the delay runs out, so a play accepted here goes ahead unless Stop, a disable or the loss
// of its item cancels it.
void ParticleTrigger::Play(int val) {
  // The argument is compared as a float: 2 matches a checkIndex of 2.0, while a checkIndex of 2.5
  // matches no event.
  if (checkIndexMatch && checkIndex != float(val)) return;
  // Only the object's own switch is tested here. The test that includes its parents comes further
  // down, so an effect under a hidden parent still reaches the check for a lost item and is
  // removed.
  if (!gameObject().ActiveSelf()) return;
  if (isEquipmentParticle && !connectTo) {
    // Its item is gone (dropped at a scene change or replaced): the effect goes with it.
    world().Destroy(gameObject());
    return;
  }
  // A weapon effect needs a blow struck with the weapon, and a bare-limb effect one struck
  // without: the two flags must be equal. With no fighter on that side nothing plays.
  if (!isGeneric) {
    const FighterController* f = FighterOf(isPlayer);
    if (!f || isEquipmentParticle != f->hitWithEquipment) return;
  }
  if (const engine::GameObject* item = connectTo.Get(); item && !item->ActiveInHierarchy()) return;
  if (!gameObject().ActiveInHierarchy()) return;
  // A second event during the wait restarts the countdown rather than queueing another play. With
  // a delay of 0.5, events at 0.0 and 0.3 give one play at about 0.8.
  if (playDelay > 0.0f) {
    pendingDelay_ = playDelay;
    return;
  }
  PlayNow();
}

// Places the effect first and starts it afterwards, so that its particles begin at the new spot.
// It does not look at `played`, so an effect already playing is started again.
void ParticleTrigger::PlayNow() {
  pendingDelay_ = -1.0f;
  // The track's side is refreshed on each play, because SetPosition uses it to choose attacker and
  // struck fighter. A set target overrides this position just below; with targetType Other,
  // SetTarget leaves isSet alone and the spark can stay where the track put it.
  if (auto* track = GetComponent<ParticleTriggerBoneTrack>()) {
    track->isPlayer = isPlayer;
    track->SetPosition();
  }
  if (engine::ParticleSystem* p = playParticle ? particleSystem.Get() : nullptr) {
    if (isSet)
      if (const engine::GameObject* t = target.Get())
        transform().SetPosition(t->transform().Position() + positionOffset);
    p->Play();
  }
  ShowSwapped(true);
  if (playSound)
    if (auto* source = GetComponent<engine::AudioSource>()) {
      source->pitch = random_.Range(0.95f, 1.05f);
      source->Play();
    }
  if (playAnimation)
    if (auto* clip = GetComponent<engine::ClipPlayer>()) clip->Play();
  played = true;
  EffectTrace::Note("ParticleTrigger", gameObject().Name(), true);
}

void ParticleTrigger::Stop(int) {
  // A stop also calls off a play still waiting for its delay.
  pendingDelay_ = -1.0f;
  // Without a play there is nothing to undo, and the swapped objects must keep their state.
  if (!played) return;
  if (engine::ParticleSystem* p = particleSystem.Get()) {
    if (stopParticleImmediately) p->StopAndClear();
    else p->Stop();
  }
  ShowSwapped(false);
  played = false;
  EffectTrace::Note("ParticleTrigger", gameObject().Name(), false);
}

// Writes fixed states rather than restoring remembered ones: after a stop, everything in
// hideObjects and meshes is on and everything in the enable lists is off, whatever it was before
// the play. Handles whose object is gone are skipped.
void ParticleTrigger::ShowSwapped(bool playing) {
  for (const auto& o : hideObjects)
    if (engine::GameObject* g = o.Get()) g->SetActive(!playing);
  for (const auto& m : meshes)
    if (engine::MeshRenderer* r = m.Get()) r->SetEnabled(!playing);
  for (const auto& o : enableObjects)
    if (engine::GameObject* g = o.Get()) g->SetActive(playing);
  for (const auto& m : enableMeshes)
    if (engine::MeshRenderer* r = m.Get()) r->SetEnabled(playing);
}

void ParticleTrigger::OnUpdate() {
  if (isEquipmentParticle && hadItem_ && !connectTo) {
    // Its item is gone: once what it threw has settled, the effect goes too (rather than waiting
    // for its next blow to notice).
    const engine::ParticleSystem* p = particleSystem.Get();
    if (!p || !p->IsPlaying()) world().Destroy(gameObject());
    return;
  }
  // A delay of 0.05 at 0.02 per frame goes 0.03, 0.01, -0.01, and plays on the third update. Below
  // zero means no delay is waiting, so the block is then passed over.
  if (pendingDelay_ >= 0.0f) {
    pendingDelay_ -= world().time().deltaTime;
    if (pendingDelay_ <= 0.0f) PlayNow();
  }
  if (!playParticle || !followTargetIfUnsetParent || !isSet) return;
  const engine::ParticleSystem* p = particleSystem.Get();
  const engine::GameObject* t = target.Get();
  if (!p || !t || !p->IsPlaying()) return;
  // The share of the remaining distance covered this frame. A speed of 5 with a frame of 0.1
  // closes half the gap; a frame of 0.5 would give 2.5, and the cap at 1 makes it land on the
  // target instead of overshooting.
  const float k = std::min(1.0f, followTargetSpeedIfUnsetParent * world().time().deltaTime);
  const engine::Vec3 from = transform().Position();
  transform().SetPosition(from + (t->transform().Position() + positionOffset - from) * k);
}

void ParticleTrigger::OnDisable() {
  BrioBase::OnDisable();
  // Drops a waiting play, so that enabling the object again does not set off an old event.
  // `played` is kept, so a later Stop can still undo the swap.
  pendingDelay_ = -1.0f;
}

// --- The spark between the blow and the body ---

engine::HumanBone ParticleTriggerBoneTrack::ReactBone(HitReact react) {
  for (const ReactBonePair& entry : reactSet)
    if (entry.react == react) return entry.bone;
  // With None, SetPosition leaves the spark at the blow itself.
  return engine::HumanBone::None;
}

void ParticleTriggerBoneTrack::SetPosition() {
  // Cleared before any early return, so a failed placement cannot go on following the attacker of
  // an earlier blow.
  followLeft_ = 0.0f;
  attacker_ = {};
  FighterController* attacker = FighterOf(isPlayer);
  FighterController* struck = FighterOf(!isPlayer);
  if (!attacker) return;
  const engine::Transform* point = nullptr;
  if (attacker->hitWithEquipment) {
    const EquipmentPlacer* item =
        (isPlayer ? EquipmentPlacer::CurrentPlayerEquipment : EquipmentPlacer::CurrentOpponentEquipment).Get();
    if (const engine::GameObject* p = item ? item->particlePoint.Get() : nullptr) point = &p->transform();
  }
  // Reached for a bare-limb blow, and also when the weapon or its particle point is not there.
  if (!point) point = Bone(*attacker, attacker->hitWith);
  if (!point) return;
  const engine::Vec3 hit = point->Position();
  const engine::HumanBone reactBone = struck ? ReactBone(struck->hitReact) : engine::HumanBone::None;
  // A missing struck fighter already gave None above, so `struck` is dereferenced only when it
  // exists. With the blow at x = 0 and the body part at x = 3, the spark lands at (0 + 6) * 0.333,
  // about 2.
  const engine::Transform* body = reactBone != engine::HumanBone::None ? Bone(*struck, reactBone) : nullptr;
  // Two thirds of the way from the blow to the body part (0.333, as the effects were tuned).
  transform().SetPosition(body ? (hit + 2.0f * body->Position()) * 0.333f : hit);
  attacker_ = attacker;
  followLeft_ = 1.0f;
}

// The offset is added as it is, without scaling by time, so it counts as one frame's movement. The
// countdown uses unscaled time, so slow motion does not stretch it, and it runs on even if the
// attacker is gone.
void ParticleTriggerBoneTrack::OnLateUpdate() {
  if (followLeft_ <= 0.0f) return;
  if (const FighterController* a = attacker_.Get()) transform().Translate(a->animationOffset);
  followLeft_ -= world().time().unscaledDeltaTime;
}

// --- The stars over a stunned head ---

void StunParticleTrack::OnEnable() {
  // Shares the trigger's event lists, so the stars are hung and released by the same events that
  // play and stop the effect. Without a trigger on the object nothing is subscribed.
  const ParticleTrigger* trigger = GetComponent<ParticleTrigger>();
  if (!trigger) return;
  for (EventName e : trigger->playParticleOn) AddEvent(e, IntAction::Of<&StunParticleTrack::SetParent>(this));
  for (EventName e : trigger->stopParticleOn) AddEvent(e, IntAction::Of<&StunParticleTrack::UnsetParent>(this));
}

void StunParticleTrack::SetParent(int) {
  FighterController* f = FighterOf(isPlayer);
  if (!f) return;
  if (f->isNotHumanoid) {
    // A target that is no fighter has no head to be dizzy in: the stars go out of view.
    transform().SetPosition(engine::Vec3(0.0f, 500.0f, 0.0f));
    return;
  }
  engine::Transform* head = Bone(*f, engine::HumanBone::Head);
  if (!head) return;
  // The parent comes first: the position and angles that follow are relative to the head.
  transform().SetParent(head, false);
  transform().SetLocalPosition(engine::Vec3(0.0f, 0.52f, 0.05f));
  transform().SetLocalEulerAngles(engine::Vec3(90.0f, 0.0f, 0.0f));
}

// Takes the stars off the head, so they no longer depend on the fighter's hierarchy.
void StunParticleTrack::UnsetParent(int) { transform().SetParent(StaticParent(), true); }

namespace {
// The strings are the names by which fields and operations are known outside the class, so
// renaming a member here need not change them, while changing a string breaks whatever refers to
// it.
const engine::Registration<ParticleTrigger> kParticleTrigger("ParticleTrigger", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("isEquipmentParticle", &ParticleTrigger::isEquipmentParticle);
  t.Field("isGeneric", &ParticleTrigger::isGeneric);
  t.Field("playParticleOn", &ParticleTrigger::playParticleOn);
  t.Field("stopParticleOn", &ParticleTrigger::stopParticleOn);
  t.Field("mirrorEventsOnOpponentSide", &ParticleTrigger::mirrorEventsOnOpponentSide);
  t.Field("checkIndexMatch", &ParticleTrigger::checkIndexMatch);
  t.Field("checkIndex", &ParticleTrigger::checkIndex);
  t.Field("targetType", &ParticleTrigger::targetType);
  t.Field("positionOffset", &ParticleTrigger::positionOffset);
  t.Field("hideObjects", &ParticleTrigger::hideObjects);
  t.Field("meshes", &ParticleTrigger::meshes);
  t.Field("enableObjects", &ParticleTrigger::enableObjects);
  t.Field("enableMeshes", &ParticleTrigger::enableMeshes);
  t.Field("playParticle", &ParticleTrigger::playParticle);
  t.Field("stopParticleImmediately", &ParticleTrigger::stopParticleImmediately);
  t.Field("playSound", &ParticleTrigger::playSound);
  t.Field("playAnimation", &ParticleTrigger::playAnimation);
  t.Field("playDelay", &ParticleTrigger::playDelay);
  t.Field("connectTo", &ParticleTrigger::connectTo);
  t.Field("unsetParent", &ParticleTrigger::unsetParent);
  t.Field("keepLocalScaleIfUnsetParent", &ParticleTrigger::keepLocalScaleIfUnsetParent);
  t.Field("followTargetIfUnsetParent", &ParticleTrigger::followTargetIfUnsetParent);
  t.Field("followTargetSpeedIfUnsetParent", &ParticleTrigger::followTargetSpeedIfUnsetParent);
  t.Field("played", &ParticleTrigger::played);
  t.Field("isSet", &ParticleTrigger::isSet);
  t.Field("isPlayer", &ParticleTrigger::isPlayer);
  t.Operation("Play", &ParticleTrigger::Play);
  t.Operation("Stop", &ParticleTrigger::Stop);
  t.Operation("SetTarget", &ParticleTrigger::SetTarget);
});
// No BrioBase here, unlike its two neighbours: this class derives straight from Component and
// subscribes to no events.
const engine::Registration<ParticleTriggerBoneTrack> kBoneTrack("ParticleTriggerBoneTrack", [](auto& t) {
  t.Field("isPlayer", &ParticleTriggerBoneTrack::isPlayer);
});
const engine::Registration<StunParticleTrack> kStunTrack("StunParticleTrack", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("isPlayer", &StunParticleTrack::isPlayer);
  t.Operation("SetParent", &StunParticleTrack::SetParent);
  t.Operation("UnsetParent", &StunParticleTrack::UnsetParent);
});
}  // namespace

}  // namespace game
