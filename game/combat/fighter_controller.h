// The per-fighter controller: one on every fighter object (the player, the opponent, each minion),
// beside its FighterData, animation state machine, rigid body and audio source. Its lifecycle half
// (registration, per-round reset, death, finish-him mode, revival, power boost, minion removal) is in
// fighter_controller.cpp; its attack half (fatigue gate, hit moments, the damage rule, throwing
// equipment away, path following) in fighter_hits.cpp. Many components read its public fields.
//
// Moments, in order: when created it remembers its pose and finds its siblings; when enabled it
// registers in Fighter (replacing and destroying a previous player or opponent) and subscribes; on
// its first frame (after the end of that frame) it learns whom it fights.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/animation/humanoid.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/path/bezier_path.h"
#include "game/combat/hit_react.h"
#include "game/core/brio_base.h"

namespace engine {
class Animator;
class Rigidbody;
class AudioSource;
class AudioClip;
class BezierPathComponent;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class FighterData;

// Whose fighter this is. The player and the opponent each have their own combo events, input queue
// and tree position; a minion has none of them (its auto-player writes its attack into "Hit").
enum class FighterSide { Player, Opponent, Minion };

class FighterController : public BrioBase {
 public:
  // Editor values (the template's), copied in by the opponent placement for opponents.
  bool isMinion = false;
  bool isOpponent = false;
  bool isNotHumanoid = false;  // a target to destroy within allowedComboCount combos
  int allowedComboCount = 0;

  engine::Handle<engine::Animator> animator;
  int hitCount = 0;                               // read by the power bar and the screens
  bool isProvoking = false;                       // a provoke animation is playing
  bool isInjured = false;                         // an injure animation is playing
  bool ready = false;                             // the fighter may attack (set by the round loop)
  engine::Handle<FighterController> ownOpponent;  // player <-> opponent; a minion's is the player
  std::vector<std::shared_ptr<const engine::AudioClip>> punchAndKickSounds;
  engine::Handle<engine::AudioSource> audioSource;
  engine::Vec3 animationOffset{0.0f};  // last root-motion displacement
  float hitRate = 0;                   // strength factor of the current attack
  bool userPreDefinedHitCount = false;
  bool isDead = false;  // knocked out (a minion: killed) this round
  engine::Handle<FighterData> fighterData;
  int totalHitInRound = 0;        // blows this fighter landed this round
  float moveCondition = 0;        // 0 exhausted .. 1 fresh; attacks cost it, time restores it
  bool hitWithEquipment = false;  // the current attack strikes with the held equipment
  engine::HumanBone hitWith = engine::HumanBone::RightHand;  // the striking bone of the current attack
  HitReact hitReact = HitReact::Kafa;                        // how this fighter reacts to the next blow it receives
  int hitStep = 0;                                           // step of the current attack within its combo
  bool attackLock = false;                                   // too tired to attack until the condition is back at 0.9
  bool isDefencing = false;                                  // guarding
  bool isAttackDoubled = false;                              // the attack boost: blows count 1.5 times
  bool isDefenceBeginEventSet = false;
  bool useDefaultSoundSet = false;  // play punchAndKickSounds rather than the equipment's
  bool inACombo = false;            // an attack state was entered and the combo is not closed
  bool isBoss = false;
  bool isMinionActive = false;        // a minion within reach of the player
  bool finishHimModeEnabled = false;  // this opponent is stunned, waiting for the finishing blow
  float lastHitDamage = 0;            // damage of the last blow received
  bool knockOutDown = false;          // knocked out, the fall played to its end (set by the knock-out states)

  FighterSide Side() const {
    return isMinion ? FighterSide::Minion : isOpponent ? FighterSide::Opponent : FighterSide::Player;
  }

  // Lifecycle (event handlers take and ignore an int).
  void RoundReset(int);
  void FighterReset(int);
  void Die(bool withDieAnim);
  void FinishHimBeforeDie();
  void Resurrect(int);
  void ResurrectionCompleted(int) {}
  void ReturnToRegularFight(int);
  void UsePowerBoostCombo(int skillIndex);
  void WaitOnIdle(int);
  void OnSceneChanged(int);
  void ProvokeAndInjure(int);         // animation event
  void NotHumanoidDestroyCheck(int);  // animation event of a non-humanoid target
  void RemoveMinion();
  void DestroyMinion(int);
  void DestroyImm();
  void BeatenSkinMeshAndBlendShapesUnset();
  void BeatenBlendShapeEffectSet() {}
  void BeatenSkinMeshEffectSet() {}

  // Attacks.
  bool CanSetAttackMove();
  // The combo is cancelled: the queued inputs and the attack waiting in "Hit" (chosen, not yet
  // begun) are dropped, and the combo goes back to its root. An attack under way plays out.
  void DropChosenAttack();
  void InputDecided(int);
  void TouchBegin(int);
  void GetHit();
  void HitMoment(int comboInnerIndex);  // animation events of the attack clips
  void HitNow(int comboInnerIndex);
  void NoHit(int comboInnerIndex);
  void Slower(int) {}
  void EvenSlower(int) {}
  bool CanItSlowDown(int) const { return false; }
  void ThrowEquipment(engine::GameObject* obj);
  void ThrowCall();

  // The run's loss streak: +1 at each loss, -1 (not below 0) at each win. Not persisted.
  static int PlayerLoseLevel() { return playerLoseLevel; }
  static void SetPlayerLoseLevel(int level) { playerLoseLevel = level; }
  float DistanceTravelled() const { return distanceTravelled; }
  engine::BezierPathComponent* ArenaPath() const;

  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void OnLateUpdate() override;
  void OnFixedUpdate() override;
  void OnAnimationMove() override;
  void OnDisable() override;

 private:
  engine::Routine FirstFrame();
  engine::Routine BoostCountDown(float duration, int skillIndex);
  engine::Routine MakeThrownBreakable(engine::GameObject* thrown);
  // The rigid body's part (fighter_body.cpp).
  void FindBody();
  void SettleDeadMinionBody();
  void FreezeBodyRotation();
  void MoveBody(const engine::Vec3& position);
  void TakeOverFrom(FighterController& previous);
  void MoveToPathPoint(float distance, bool groundCorrected);
  void StandAt(float distance);
  void TakeOpeningStand();
  void FollowPath();
  void ClearOwnQueue();

  static inline int playerLoseLevel = 0;

  int currentComboGetHitCount = 0;
  bool touching = false;
  bool dying_ = false;
  engine::Vec3 fighterPreviousPosition{0.0f};
  bool beatenBlendShapeEffected = false;
  bool beatenSkinMeshEffected = false;
  engine::Handle<engine::GameObject> throwObj;
  float distanceTravelled = 0;
  engine::Handle<engine::BezierPathComponent> arenaPath;  // on the object tagged "Path"
  engine::BezierPath::Walker pathWalker_;                 // where on it FollowPath last looked
  // Whether an OpponentPlacer still walks this fighter in, as of World::HierarchyVersion
  // placerCheckedAt_ (a component added or destroyed moves it).
  bool WalkedInByPlacer();
  uint64_t placerCheckedAt_ = 0;
  bool hasPlacer_ = false;
  engine::Vec3 facingAlong_{NAN};  // the way of the path pathFacing_ faces
  engine::Quat pathFacing_{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Vec3 previousPos{0.0f};
  engine::Handle<engine::Rigidbody> rigidbody_;
};

}  // namespace game
