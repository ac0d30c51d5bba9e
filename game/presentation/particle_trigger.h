// The fight's effect objects. Every effect (a hit spark, the stun stars, a weapon's splinters, the
// boost's burst) is an object with a particle effect and a ParticleTrigger: the trigger plays it on
// the hub events of its `playParticleOn` list and stops it on those of `stopParticleOn`, may wait for
// one step of a combo, stands it on a fighter, swaps objects and renderers on and off while it plays,
// and plays the object's sound and clip. Two helpers on the same object refine where it plays:
//   ParticleTriggerBoneTrack  the spark between the attacker's striking limb (or weapon point) and the
//                             struck body part, carried along with the attacker's root motion;
//   StunParticleTrack         the stars hung over a fighter's head while they play.
// Which side an effect belongs to: its object's layer ("Player" is the player's side), or, for an
// equipment effect, the side of the item it belongs to (`connectTo`). The effect list and what fires
// what: docs/effects.md.
//
// Nothing here allocates once an effect has played once: the delay is a countdown, not a routine.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/animation/humanoid.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "game/combat/hit_react.h"
#include "game/core/brio_base.h"
#include "game/core/event_name.h"

namespace engine {
class GameObject;
class MeshRenderer;
class ParticleSystem;
class Transform;
}  // namespace engine

namespace game {

class FighterController;

class ParticleTrigger : public BrioBase {
 public:
  // What the effect stands on when it plays.
  enum class TargetType : int32_t { Player = 0, Opponent = 1, Other = 2, PlayerHead = 3 };

  static constexpr std::string_view playerLayer = "Player";

  bool isEquipmentParticle = false;  // belongs to a held item (`connectTo`)
  bool isGeneric = true;             // false: plays only when its side's blow matches isEquipmentParticle
  std::vector<EventName> playParticleOn;
  std::vector<EventName> stopParticleOn;
  // The lists name the player's events (PlayerHit, ...); on the opponent's side the trigger listens
  // to their counterparts (OpponentHit, ...), so one item template serves both sides.
  bool mirrorEventsOnOpponentSide = false;
  bool checkIndexMatch = false;  // play only when the event's argument (the hit step) is checkIndex
  float checkIndex = 0.0f;
  TargetType targetType = TargetType::Other;
  engine::Vec3 positionOffset{0.0f};
  std::vector<engine::Handle<engine::GameObject>> hideObjects;     // hidden while playing
  std::vector<engine::Handle<engine::MeshRenderer>> meshes;        // turned off while playing
  std::vector<engine::Handle<engine::GameObject>> enableObjects;   // shown while playing
  std::vector<engine::Handle<engine::MeshRenderer>> enableMeshes;  // turned on while playing
  bool playParticle = true;
  bool stopParticleImmediately = false;          // Stop clears the live particles too
  bool playSound = false;                        // the object's AudioSource, at a pitch in [0.95, 1.05]
  bool playAnimation = false;                    // the object's ClipPlayer
  float playDelay = 0.0f;                        // game seconds between the event and the effect
  engine::Handle<engine::GameObject> connectTo;  // the item this effect belongs to
  bool unsetParent = false;                      // move under the level's persistent parent when enabled
  bool keepLocalScaleIfUnsetParent = false;
  bool followTargetIfUnsetParent = false;  // while playing, glide towards the target
  float followTargetSpeedIfUnsetParent = 0.0f;

  // State.
  bool played = false;
  bool isSet = false;
  bool isPlayer = false;
  engine::Handle<engine::ParticleSystem> particleSystem;  // taken when enabled
  engine::Handle<engine::GameObject> target;              // the object stood on

  void Play(int val);
  void Stop(int);
  void SetTarget(int);

  bool IsPlayPending() const { return pendingDelay_ >= 0.0f; }
  // The events this trigger listens to now (after the side's mirroring).
  EventName PlayEvent(size_t i) const { return Mirrored(playParticleOn[i]); }
  EventName StopEvent(size_t i) const { return Mirrored(stopParticleOn[i]); }

  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDisable() override;

 private:
  void Subscribe();
  void DecideSide();
  void PlayNow();
  void ShowSwapped(bool playing);
  EventName Mirrored(EventName name) const;

  float pendingDelay_ = -1.0f;  // seconds left of a delayed play; below 0 none
  bool mirrored_ = false;
  bool hadItem_ = false;   // connectTo was set when the effect started
  engine::Random random_;  // the sound's pitches, apart from the game's draws
};

// The opponent's counterpart of a player's event (and back); other events are their own.
EventName OtherSideEvent(EventName name);

class ParticleTriggerBoneTrack : public engine::Component {
 public:
  bool isPlayer = true;  // the attacker's side, set by the trigger before each use

  struct ReactBonePair {
    HitReact react;
    engine::HumanBone bone;
  };
  // Where each reaction takes the blow on the struck fighter.
  static constexpr ReactBonePair reactSet[] = {
      {HitReact::Guard, engine::HumanBone::Neck},          {HitReact::KO, engine::HumanBone::Chest},
      {HitReact::Kafa, engine::HumanBone::Neck},           {HitReact::Karin, engine::HumanBone::Spine},
      {HitReact::Tepeden, engine::HumanBone::UpperChest},  {HitReact::SagAlt, engine::HumanBone::RightLowerLeg},
      {HitReact::SolAlt, engine::HumanBone::LeftLowerLeg}, {HitReact::SagOrta, engine::HumanBone::Spine},
      {HitReact::SolOrta, engine::HumanBone::Spine},       {HitReact::SagUst, engine::HumanBone::Neck},
      {HitReact::SolUst, engine::HumanBone::Neck},         {HitReact::OnOrta, engine::HumanBone::Chest},
  };
  // The struck fighter's bone for a reaction; None when the table has no entry.
  static engine::HumanBone ReactBone(HitReact react);
  // Places the object between the blow's point and the struck body part, and follows the attacker's
  // root motion for a second of real time.
  void SetPosition();
  bool IsFollowing() const { return followLeft_ > 0.0f; }

  void OnLateUpdate() override;
  void OnDisable() override { followLeft_ = 0.0f; }

 private:
  engine::Handle<FighterController> attacker_;
  float followLeft_ = 0.0f;  // real seconds
};

class StunParticleTrack : public BrioBase {
 public:
  bool isPlayer = true;  // whose stun: the player's, or the opponent's

  void SetParent(int);
  void UnsetParent(int);

  void OnEnable() override;
};

}  // namespace game
