// The fight-wide effects: the light flash, the boss-fight effects, the boost's dust and the
// knock-out sign (see fight_effects.h).
#include "game/presentation/fight_effects.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/flow/level_selector.h"
#include "game/presentation/effect_trace.h"

namespace game {

namespace {

// Drives five separate effects from the fight's events and state. The light flash is a small state
// machine (idle, waiting, fading) that blends the world's render settings from flash values back
// to defaults captured earlier. The hand and power particles act on round events and only against
// a boss, the feet particles poll the player's boost each late update, and the knock-out sign is
// called directly. Fighters are looked up at each use and not kept, and the effects report to
// EffectTrace as they go.
bool AgainstBoss() {
  const FighterController* opponent = Fighter::Opponent.Get();
  return opponent && opponent->isBoss;
}

// Gives null when the player, its animator or the bone is missing, so every caller tests the
// result before using it.
engine::Transform* PlayerBone(engine::HumanBone bone) {
  const FighterController* player = Fighter::Player.Get();
  const engine::Animator* a = player ? player->animator.Get() : nullptr;
  return a ? a->GetBoneTransform(bone) : nullptr;
}

}  // namespace

// --- The light flash ---

void EnvironmentHitEfffect::OnCreate() { SetDefaults(0); }

void EnvironmentHitEfffect::OnEnable() {
  AddEvent(EventName::SceneChanged, IntAction::Of<&EnvironmentHitEfffect::SetDefaults>(this));
  AddEvent(EventName::PlayerHit, IntAction::Of<&EnvironmentHitEfffect::SetPlayerEffect>(this));
  AddEvent(EventName::OpponentHit, IntAction::Of<&EnvironmentHitEfffect::SetOpponentEffect>(this));
  AddEvent(EventName::PowerBoostUse, IntAction::Of<&EnvironmentHitEfffect::SetSkillEffect>(this));
}

void EnvironmentHitEfffect::OnDisable() {
  BrioBase::OnDisable();
  // A flash cut short leaves the scene's own light, not a flashed one.
  if (phase_ == Phase::Fading) Apply(1.0f);
  phase_ = Phase::Idle;
}

// Captures the values that Apply blends towards and that the end of a flash writes back. It runs
// at creation and on each scene change, and reads whatever the render settings hold at that
// moment.
void EnvironmentHitEfffect::SetDefaults(int) {
  // A new scene has set its own light: a flash under way belongs to the old one, and must not be
  // taken for the new scene's light.
  phase_ = Phase::Idle;
  const engine::RenderSettings& s = engine::RenderSettingsOf(world());
  defaultSkyColor = s.ambientSkyColor;
  defaultEquatorColor = s.ambientEquatorColor;
  defaultGroundColor = s.ambientGroundColor;
  defaultSkyIntensity = s.ambientIntensity;
  defaultFogColor = s.fogColor;
}

void EnvironmentHitEfffect::SetPlayerEffect(int val) {
  // Level 3 returns here and level 4 goes on. The boost's flash in SetSkillEffect makes no such
  // test.
  if (Attributes::ProgressLevelCache() < kFirstFlashLevel) return;
  const FighterController* player = Fighter::Player.Get();
  // The first blow of a combo always flashes; a later one only when it was struck hard.
  if (val > 0 && (!player || player->hitRate < kStrongHitRate)) return;
  delay = 0.0f;
  Flash();
}

// Unlike the player's handler, this one ignores its argument and makes no exception for a first
// blow: each hit needs a hit rate of at least 0.85, and without an opponent there is no flash.
void EnvironmentHitEfffect::SetOpponentEffect(int) {
  if (Attributes::ProgressLevelCache() < kFirstFlashLevel) return;
  const FighterController* opponent = Fighter::Opponent.Get();
  if (!opponent || opponent->hitRate < kStrongHitRate) return;
  delay = 0.0f;
  Flash();
}

// The short delay sends the flash through the waiting phase, so OnUpdate and not this call starts
// the fade.
void EnvironmentHitEfffect::SetSkillEffect(int) {
  delay = kSkillDelay;
  Flash();
}

void EnvironmentHitEfffect::Flash() {
  // One flash at a time: a new one replaces the one running, from its start.
  EffectTrace::Note("EnvironmentHitEfffect", gameObject().Name(), true);
  wait_ = delay;
  phase_ = Phase::Waiting;
  // With no delay the flash values are written at once, within the event's own call, and do not
  // wait for the next OnUpdate.
  if (wait_ <= 0.0f) {
    delay = 0.0f;
    phase_ = Phase::Fading;
    startedAt_ = world().time().realtimeSinceStartup;
    Apply(0.0f);
  }
}

// Two clocks are at work: the wait counts down in game time through deltaTime, while the fade is
// measured in real time from startedAt_.
void EnvironmentHitEfffect::OnUpdate() {
  if (phase_ == Phase::Waiting) {
    wait_ -= world().time().deltaTime;
    if (wait_ > 0.0f) return;
    // Once the wait is over, control falls through to the fade below, so the flash appears in this
    // same update with t at or close to 0.
    delay = 0.0f;
    phase_ = Phase::Fading;
    startedAt_ = world().time().realtimeSinceStartup;
  }
  if (phase_ != Phase::Fading) return;
  // A third of a second of real time: slow motion does not stretch the flash.
  const float t = float(world().time().realtimeSinceStartup - startedAt_) * 3.0f;
  // With the factor of 3, 0.1 s after the start gives t of 0.3, and anything from a third of a
  // second on takes the finishing path below.
  if (t < 1.0f) {
    Apply(t);
    return;
  }
  Apply(1.0f);
  phase_ = Phase::Idle;
  EffectTrace::Note("EnvironmentHitEfffect", gameObject().Name(), false);
}

void EnvironmentHitEfffect::Apply(float t) {
  engine::RenderSettings& s = engine::RenderSettingsOf(world());
  // The end of the fade copies the defaults instead of blending, so no rounding error is left in
  // the scene's light.
  if (t >= 1.0f) {
    s.ambientSkyColor = defaultSkyColor;
    s.ambientEquatorColor = defaultEquatorColor;
    s.ambientGroundColor = defaultGroundColor;
    s.ambientIntensity = defaultSkyIntensity;
    s.fogColor = defaultFogColor;
    return;
  }
  s.ambientSkyColor = engine::Lerp(engine::Color::White(), defaultSkyColor, t);
  s.ambientEquatorColor = engine::Lerp(engine::Color::White(), defaultEquatorColor, t);
  s.ambientGroundColor = engine::Lerp(engine::Color::White(), defaultGroundColor, t);
  // The intensity starts from 1 whatever the default is: with a default of 0.6, t of 0.5 gives
  // 0.8.
  s.ambientIntensity = 1.0f + (defaultSkyIntensity - 1.0f) * t;
  s.fogColor = engine::Lerp(engine::Color::Black(), defaultFogColor, t);
}

// --- The boss fight's effects on the player ---

void HandParticle::OnEnable() {
  AddEvent(EventName::RoundBegin, IntAction::Of<&HandParticle::Play>(this));
  AddEvent(EventName::PlayerWin, IntAction::Of<&HandParticle::Stop>(this));
  AddEvent(EventName::PlayerLost, IntAction::Of<&HandParticle::Stop>(this));
}

// Does nothing when the player or the bone is missing, leaving the effect where it was and
// unplayed.
void HandParticle::Play(int) {
  if (!AgainstBoss()) return;
  engine::Transform* bone = PlayerBone(connectBone);
  if (!bone) return;
  transform().SetParent(bone, false);
  // Must follow the change of parent, because a local position is measured from the parent: zero
  // here puts the effect on the bone itself.
  transform().SetLocalPosition(engine::Vec3(0.0f));
  if (auto* p = GetComponent<engine::ParticleSystem>()) p->Play();
  EffectTrace::Note("HandParticle", gameObject().Name(), true);
}

void HandParticle::Stop(int) {
  if (!AgainstBoss()) return;
  // Off the fist, under the level's persistent parent: the fighter it burned on may be replaced
  // (the shop, the next level) and must not take the effect with it.
  engine::GameObject* parent = LevelSelector::LevelStaticParent.Get();
  // If there is no persistent parent the effect is given none at all, which still takes it off the
  // fighter.
  transform().SetParent(parent ? &parent->transform() : nullptr, true);
  if (auto* p = GetComponent<engine::ParticleSystem>()) p->Stop();
  EffectTrace::Note("HandParticle", gameObject().Name(), false);
}

void PowerParticle::OnEnable() { AddEvent(EventName::RoundBegin, IntAction::Of<&PowerParticle::Play>(this)); }

void PowerParticle::Play(int) {
  if (!AgainstBoss()) return;
  const FighterController* player = Fighter::Player.Get();
  if (!player) return;
  // The position is copied once and the effect is not parented, so it stays where the player stood
  // when the round began.
  transform().SetPosition(player->transform().Position());
  if (auto* p = GetComponent<engine::ParticleSystem>()) p->Play();
  EffectTrace::Note("PowerParticle", gameObject().Name(), true);
}

// --- The boost's dust ---

void FighterFeetParticle::OnEnable() { particle_ = GetComponent<engine::ParticleSystem>(); }

void FighterFeetParticle::OnLateUpdate() {
  engine::ParticleSystem* p = particle_.Get();
  if (!p) return;
  const FighterController* player = Fighter::Player.Get();
  const FighterData* data = player ? player->fighterData.Get() : nullptr;
  if (!data || !data->usingPowerBoost) {
    // Testing for emission makes the stop and its trace line happen once, not in every frame that
    // passes without a boost.
    if (p->IsEmitting()) {
      p->Stop();
      EffectTrace::Note("FighterFeetParticle", gameObject().Name(), false);
    }
    isPlaying = false;
    return;
  }
  const engine::Transform* foot = PlayerBone(isRightFoot ? engine::HumanBone::RightToes : engine::HumanBone::LeftToes);
  if (!foot) return;
  const engine::Vec3 at = player->transform().Position();
  const engine::Vec3 toes = foot->Position();
  // The height is compared with the fighter's own position and not with world zero, so the level
  // of the floor does not matter. With the fighter at 1.0 the limit is 1.22: toes at 1.25 are
  // lifted, toes at 1.2 are down.
  if (toes.y > at.y + kLiftedHeight) {
    // A lifted foot raises no dust: what it raised is gone at once.
    if (p->IsPlaying()) p->StopAndClear();
    return;
  }
  // Takes x and z from the toes but the height from the fighter, so small movements of the toes do
  // not shift the dust up or down.
  transform().SetPosition(engine::Vec3(toes.x, at.y + kGroundLift, toes.z));
  if (isPlaying) return;
  isPlaying = true;
  p->Play();
  EffectTrace::Note("FighterFeetParticle", gameObject().Name(), true);
  // Only an instance set to the right foot plays the sound, so a pair of feet is heard once.
  if (isRightFoot)
    if (auto* sound = GetComponent<engine::AudioSource>()) sound->Play();
}

// --- The knock-out sign ---

void KOParent::OnCreate() {
  // Fetched before the object is switched off. The play and hide calls fetch it again if the
  // handle is still empty.
  animator = GetComponent<engine::Animator>();
  gameObject().SetActive(false);
}

void KOParent::HideKOEffect() {
  if (!animator) animator = GetComponent<engine::Animator>();
  // Has to be tested before the object is switched off below, so that a stop is traced only for a
  // sign that was active.
  if (gameObject().ActiveSelf()) EffectTrace::Note("KOParent", gameObject().Name(), false);
  gameObject().SetActive(false);
  if (engine::Animator* a = animator.Get()) a->SetEnabled(false);
}

void KOParent::PlayKOEffect() {
  if (!animator) animator = GetComponent<engine::Animator>();
  gameObject().SetActive(true);
  EffectTrace::Note("KOParent", gameObject().Name(), true);
  engine::Animator* a = animator.Get();
  // Without an animator the sign is still shown, only not animated.
  if (!a) return;
  a->SetEnabled(true);
  // Restarts whatever state layer 0 is in from time 0, so a later knock-out does not resume where
  // the sign was last left.
  const engine::AnimatorStateInfo state = a->GetCurrentAnimatorStateInfo(0);
  if (state.valid) a->Play(state.fullPathHash, 0, 0.0f);
}

namespace {
const engine::Registration<EnvironmentHitEfffect> kEnvironmentHitEffect("EnvironmentHitEfffect", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("delay", &EnvironmentHitEfffect::delay);
  t.Operation("SetDefaults", &EnvironmentHitEfffect::SetDefaults);
  t.Operation("SetPlayerEffect", &EnvironmentHitEfffect::SetPlayerEffect);
  t.Operation("SetOpponentEffect", &EnvironmentHitEfffect::SetOpponentEffect);
  t.Operation("SetSkillEffect", &EnvironmentHitEfffect::SetSkillEffect);
});
const engine::Registration<HandParticle> kHandParticle("HandParticle", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("connectBone", &HandParticle::connectBone);
  t.Operation("Play", &HandParticle::Play);
  t.Operation("Stop", &HandParticle::Stop);
});
const engine::Registration<PowerParticle> kPowerParticle("PowerParticle", [](auto& t) {
  t.template Base<BrioBase>();
  t.Operation("Play", &PowerParticle::Play);
});
const engine::Registration<FighterFeetParticle> kFeetParticle("FighterFeetParticle", [](auto& t) {
  t.Field("isRightFoot", &FighterFeetParticle::isRightFoot);
});
const engine::Registration<KOParent> kKOParent("KOParent", [](auto& t) {
  t.Field("animator", &KOParent::animator);
  t.Operation("PlayKOEffect", &KOParent::PlayKOEffect);
  t.Operation("HideKOEffect", &KOParent::HideKOEffect);
});
}  // namespace

}  // namespace game
