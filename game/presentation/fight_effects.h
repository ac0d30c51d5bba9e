// The effects that follow the fight as a whole rather than one blow:
//   EnvironmentHitEfffect  flashes the scene's ambient light white and its fog black on strong hits
//                          (from level 4 on) and on a power boost, fading back in a third of a second;
//   HandParticle           in a boss fight, an effect burning on the player's fist for the round;
//   PowerParticle          in a boss fight, a burst of power at the player's feet as the round begins;
//   FighterFeetParticle    dust at one of the player's feet while a power boost runs;
//   KOParent               the knock-out sign, played and hidden by the screen controller.
// None of them allocates in a frame: the flash is a timer, not a routine.
#pragma once

#include "engine/animation/humanoid.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/core/brio_base.h"

namespace engine {
class Animator;
class ParticleSystem;
class Transform;
}  // namespace engine

namespace game {

class EnvironmentHitEfffect : public BrioBase {
 public:
  static constexpr float kStrongHitRate = 0.85f;  // hitRate from which a later combo step flashes
  static constexpr int kFirstFlashLevel = 4;      // hits flash from this progress level on
  static constexpr float kSkillDelay = 0.02f;     // seconds before the boost's flash

  // The scene's ambient light and fog as captured.
  float defaultSkyIntensity = 1.0f;
  engine::Color defaultSkyColor;
  engine::Color defaultEquatorColor;
  engine::Color defaultGroundColor;
  engine::Color defaultFogColor;
  float delay = 0.0f;  // game seconds before the next flash starts

  void SetDefaults(int);
  void SetPlayerEffect(int val);
  void SetOpponentEffect(int);
  void SetSkillEffect(int);
  bool IsFlashing() const { return phase_ != Phase::Idle; }

  void OnCreate() override;
  void OnEnable() override;
  void OnUpdate() override;
  void OnDisable() override;

 private:
  enum class Phase { Idle, Waiting, Fading };
  void Flash();
  void Apply(float t);  // t 0 white, 1 the defaults

  Phase phase_ = Phase::Idle;
  float wait_ = 0.0f;       // game seconds left before the fade
  double startedAt_ = 0.0;  // real time the fade began
};

class HandParticle : public BrioBase {
 public:
  engine::HumanBone connectBone = engine::HumanBone::RightHand;

  void Play(int);
  void Stop(int);

  void OnEnable() override;
};

class PowerParticle : public BrioBase {
 public:
  void Play(int);

  void OnEnable() override;
};

class FighterFeetParticle : public engine::Component {
 public:
  static constexpr float kLiftedHeight = 0.22f;  // a foot this far above the fighter is off the ground
  static constexpr float kGroundLift = 0.02f;    // the dust sits this far above the fighter's feet

  bool isRightFoot = false;
  bool isPlaying = false;

  void OnEnable() override;
  void OnLateUpdate() override;

 private:
  engine::Handle<engine::ParticleSystem> particle_;
};

class KOParent : public engine::Component {
 public:
  engine::Handle<engine::Animator> animator;

  void PlayKOEffect();
  void HideKOEffect();

  void OnCreate() override;
};

}  // namespace game
