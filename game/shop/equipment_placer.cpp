// The equipment item (see equipment_placer.h).
#include "game/shop/equipment_placer.h"

#include "engine/animation/animator.h"
#include "engine/audio/audio_fields.h"
#include "engine/audio/audio_source.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"

namespace game {

// Attaches an equipment item to its fighter and keeps at most one current item per side, in a
// shared slot for the player and another for the opponent. Enabling clears away the side's
// previous item, finds the holder, claims the slot, subscribes to events and parents the item to a
// bone. From then on events drive it: hits change its worn look and play sounds, and timelines
// hide and show it. Disabling or destroying it frees the slot and resets the holder's animation,
// but only if the slot is still its own.
void EquipmentPlacer::OnEnable() {
  if (target == TargetType::Opponent) {
    // The old item goes before the new one is checked, so an opponent that can't hold equipment
    // ends up with neither.
    if (EquipmentPlacer* old = CurrentOpponentEquipment.Get(); old && old != this) world().Destroy(old->gameObject());
    FighterController* opponent = Fighter::Opponent.Get();
    if (!opponent || opponent->isNotHumanoid) {
      world().Destroy(gameObject());
      return;
    }
    // Once the slot names this item, a later Deactivate of the old one sees a slot that isn't its
    // own and leaves the new animation settings alone.
    CurrentOpponentEquipment = this;
    fighterController = opponent;
  } else {
    if (EquipmentPlacer* old = CurrentPlayerEquipment.Get(); old && old != this) {
      FighterController* player = Fighter::Player.Get();
      if (animSet == AnimSet::BareHands && old->animSet != AnimSet::BareHands && player) {
        // Bare hands after a weapon: the weapon is thrown away, and lies there until the scene changes.
        player->ThrowEquipment(&old->gameObject());
        // The order matters: the scene-change subscription is added after the drop, otherwise it
        // would be lost with the rest and the thrown weapon would not be removed with the scene.
        old->DropEvents();
        old->AddEvent(EventName::SceneChanged, IntAction::Of<&EquipmentPlacer::DestroyIt>(old));
        // With no holder, the animation, deformation and sound handlers return early, so the
        // thrown weapon no longer acts on the player.
        old->fighterController = nullptr;
      } else {
        // Covers the remaining swaps, such as weapon to weapon or bare hands to bare hands, and
        // the case of no player to do the throwing.
        world().Destroy(old->gameObject());
      }
    }
    FighterController* player = Fighter::Player.Get();
    // Returns before any subscription is made, so an item without a holder doesn't react to events
    // while it is being destroyed.
    if (!player) {
      world().Destroy(gameObject());
      return;
    }
    CurrentPlayerEquipment = this;
    fighterController = player;
  }

  // One event per side, so a hit reported for the other side does not touch this item.
  const EventName hit = target == TargetType::Player ? EventName::PlayerHit : EventName::OpponentHit;
  AddEvent(hit, IntAction::Of<&EquipmentPlacer::SetDeformation>(this));
  AddEvent(hit, IntAction::Of<&EquipmentPlacer::PlayHitSound>(this));
  AddEvent(EventName::TimeLineBegin, IntAction::Of<&EquipmentPlacer::HideEquipment>(this));
  AddEvent(EventName::TimeLineEnded, IntAction::Of<&EquipmentPlacer::ShowEquipment>(this));
  AddEvent(EventName::TimeLineEnded, IntAction::Of<&EquipmentPlacer::SetAnimParams>(this));
  AddEvent(EventName::PlayerFighterSet, IntAction::Of<&EquipmentPlacer::SetAnimParams>(this));
  AddEvent(EventName::SceneChanged, IntAction::Of<&EquipmentPlacer::DestroyIt>(this));
  // With equipment changes in stages switched off, a round reset also restores the animation
  // settings and picks the look again from the health at that moment.
  if (!GameSettings.UseEquipmentChangeInStages) {
    AddEvent(EventName::RoundReset, IntAction::Of<&EquipmentPlacer::SetAnimParams>(this));
    AddEvent(EventName::RoundReset, IntAction::Of<&EquipmentPlacer::SetDeformation>(this));
  }

  FighterController* holder = fighterController.Get();
  if (!holder) return;
  SetAnimParams(0);
  engine::Animator* animator = holder->animator.Get();
  engine::Transform* bone = animator ? animator->GetBoneTransform(targetBone) : nullptr;
  // Parent first, then position and angles, since both are local to the parent. Without an
  // animator or the wanted bone the item hangs on the fighter's own transform.
  transform().SetParent(bone ? bone : &holder->transform(), false);
  transform().SetLocalPosition(slotPosition);
  transform().SetLocalEulerAngles(slotRotation);
}

void EquipmentPlacer::OnDisable() {
  BrioBase::OnDisable();
  // Runs again from OnDestroy. The second call finds the slot no longer its own and does nothing,
  // so the order of the two doesn't matter.
  Deactivate();
}

void EquipmentPlacer::OnDestroy() {
  BrioBase::OnDestroy();
  Deactivate();
}

// The unused int is there to fit the event action's signature. The same enum value goes to an
// integer and a float parameter, so the numbers of AnimSet must match what the animator expects in
// both.
void EquipmentPlacer::SetAnimParams(int) {
  FighterController* holder = fighterController.Get();
  engine::Animator* animator = holder ? holder->animator.Get() : nullptr;
  if (!animator) return;
  animator->SetInteger("FightType", int(animSet));
  animator->SetFloat("IdleType", float(animSet));
  animator->SetFloat("IdleRate", 1.0f);
}

void EquipmentPlacer::HideEquipment(int) {
  for (engine::Transform* child : transform().Children()) child->gameObject().SetActive(false);
}

void EquipmentPlacer::ShowEquipment(int) {
  for (engine::Transform* child : transform().Children()) child->gameObject().SetActive(true);
  // The loop above switches on every child, including any deformation looks among them. This call
  // brings those back down to one.
  SetDeformation(0);
}

void EquipmentPlacer::SetDeformation(int) {
  if (deformationObjects.empty()) return;
  FighterController* holder = fighterController.Get();
  FighterController* opponent = holder ? holder->ownOpponent.Get() : nullptr;
  const FighterData* data = opponent ? opponent->fighterData.Get() : nullptr;
  // Returns before anything is switched off, so the current look stays when the opponent or its
  // data is missing.
  if (!data) return;
  DeactivateAllDeformation();
  const int n = int(deformationObjects.size());
  const float h = data->attributes.healthCurrent;
  const float c = float(data->attributes.healthCapacity);
  int look = 0;
  // Splits the opponent's health into n + 1 equal bands, lower health giving a higher index. With
  // 3 looks and capacity 100 the limits are 25, 50 and 75: health 20 gives look 2, 40 gives look
  // 1, and 60 or 90 gives look 0. The test is strict, so exactly 25 falls in the next band and
  // gives look 1.
  for (int i = 1; i <= n; ++i)
    if (h < (float(i) / float(n + 1)) * c) {
      look = n - i;
      break;
    }
  if (engine::GameObject* o = deformationObjects[size_t(look)].Get()) o->SetActive(true);
}

void EquipmentPlacer::DeactivateAllDeformation() {
  for (const auto& look : deformationObjects)
    if (engine::GameObject* o = look.Get()) o->SetActive(false);
}

void EquipmentPlacer::PlayHitSound(int) {
  if (hitSoundSet.empty()) return;
  FighterController* holder = fighterController.Get();
  // A fighter set to the default sound set keeps its own hit sounds, and the item stays silent.
  if (!holder || holder->useDefaultSoundSet) return;
  engine::AudioSource* source = holder->audioSource.Get();
  if (!source) return;
  source->clip = hitSoundSet[size_t(world().random().Range(0, int(hitSoundSet.size())))];
  // Varies each hit between 60% and 100% of the maximum: with a maximum of 0.5 the volume lies
  // between 0.3 and 0.5.
  source->volume = world().random().Range(0.6f * maxSoundVolume, maxSoundVolume);
  source->Play();
}

void EquipmentPlacer::DestroyIt(int) {
  // An item not marked destroyable survives the scene change. The flag guards only this handler;
  // replacement in OnEnable destroys the old item regardless.
  if (destroyable) world().Destroy(gameObject());
}

void EquipmentPlacer::Deactivate() {
  engine::Handle<EquipmentPlacer>& slot =
      target == TargetType::Player ? CurrentPlayerEquipment : CurrentOpponentEquipment;
  // Only the current item may reset the animator. Without this test, a replaced item going away
  // late would put the fighter back to type 0 while the new one is held.
  if (slot.Get() != this) return;
  // Cleared before the animator check, so the slot is freed even when the holder is already gone.
  slot.Reset();
  FighterController* holder = fighterController.Get();
  engine::Animator* animator = holder ? holder->animator.Get() : nullptr;
  if (!animator) return;
  animator->SetInteger("FightType", 0);
  animator->SetFloat("IdleType", 0.0f);
}

// Gives the lowest active index, or -1 when no look is active or the item has none.
int EquipmentPlacer::ActiveLook() const {
  for (size_t i = 0; i < deformationObjects.size(); ++i)
    if (const engine::GameObject* o = deformationObjects[i].Get(); o && o->ActiveSelf()) return int(i);
  return -1;
}

namespace {
const engine::Registration<EquipmentPlacer> kEquipmentPlacer("EquipmentPlacer", [](auto& t) {
  t.Field("target", &EquipmentPlacer::target);
  t.Field("animSet", &EquipmentPlacer::animSet);
  t.Field("targetBone", &EquipmentPlacer::targetBone);
  t.Field("slotPosition", &EquipmentPlacer::slotPosition);
  t.Field("slotRotation", &EquipmentPlacer::slotRotation);
  t.Field("particlePoint", &EquipmentPlacer::particlePoint);
  t.Field("deformationObjects", &EquipmentPlacer::deformationObjects);
  t.Field("hitSoundSet", &EquipmentPlacer::hitSoundSet);
  t.Field("maxSoundVolume", &EquipmentPlacer::maxSoundVolume);
  t.Field("destroyable", &EquipmentPlacer::destroyable);
  t.Field("extraPowerPercent", &EquipmentPlacer::extraPowerPercent);
  t.Operation("SetAnimParams", &EquipmentPlacer::SetAnimParams);
  t.Operation("HideEquipment", &EquipmentPlacer::HideEquipment);
  t.Operation("ShowEquipment", &EquipmentPlacer::ShowEquipment);
  t.Operation("SetDeformation", &EquipmentPlacer::SetDeformation);
  t.Operation("PlayHitSound", &EquipmentPlacer::PlayHitSound);
  t.Operation("DestroyIt", &EquipmentPlacer::DestroyIt);
});
}  // namespace

}  // namespace game
