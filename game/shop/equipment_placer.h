// An equipment item held by a fighter: a one-handed weapon, a pillow, or the explicit bare hands. When
// enabled the item takes its side's slot (replacing, or for bare hands throwing away, the item held
// before), sits on a bone of its holder, sets the holder's fighting style, changes its look as the
// holder's opponent loses health, plays its own hit sounds and hides during the intro. The current
// player item's bonus raises the player's damage; its particle point is where the player's hit
// effects start.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/animation/humanoid.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/core/brio_base.h"

namespace engine {
class Transform;
}

namespace game {

class FighterController;

// Whose item it is.
enum class TargetType : int32_t { Player = 0, Opponent = 1 };
// The fighting style; also the number the state machine's "FightType" and "IdleType" take.
enum class AnimSet : int32_t { BareHands = 0, OneHandedWeapon = 1, Pillow = 2 };

class EquipmentPlacer : public BrioBase {
 public:
  static inline engine::Handle<EquipmentPlacer> CurrentPlayerEquipment;
  static inline engine::Handle<EquipmentPlacer> CurrentOpponentEquipment;

  TargetType target = TargetType::Player;  // set on the template before copying
  AnimSet animSet = AnimSet::BareHands;
  engine::HumanBone targetBone = engine::HumanBone::RightHand;
  engine::Vec3 slotPosition{0.0f};
  engine::Vec3 slotRotation{0.0f};                                     // local Euler angles on the bone
  engine::Handle<engine::GameObject> particlePoint;                    // may be empty
  std::vector<engine::Handle<engine::GameObject>> deformationObjects;  // looks, intact to most worn
  std::vector<engine::AudioClipPtr> hitSoundSet;
  float maxSoundVolume = 1.0f;
  bool destroyable = false;   // removed at a scene change
  int extraPowerPercent = 0;  // damage bonus in percent

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void SetAnimParams(int);
  void HideEquipment(int);
  void ShowEquipment(int);
  void SetDeformation(int);
  void DeactivateAllDeformation();
  void PlayHitSound(int);
  void DestroyIt(int);
  // Runs when the item is disabled or destroyed, after the subscriptions are dropped.
  void Deactivate();

  FighterController* Holder() const { return fighterController.Get(); }
  // The look showing now (index into deformationObjects), or -1.
  int ActiveLook() const;

 private:
  engine::Handle<FighterController> fighterController;
};

}  // namespace game
