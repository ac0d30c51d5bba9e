// The lifecycle half of FighterController: set-up, registration and take-over, the per-round reset,
// death and knock-out, finish-him mode, revival, the power boost and the removal of minions.
// The attack half is in fighter_hits.cpp.
#include "game/combat/fighter_controller.h"

#include "engine/animation/animator.h"
#include "engine/audio/audio_fields.h"
#include "engine/audio/audio_source.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/path/path_component.h"
#include "game/combat/combo_predictor.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_auto_player.h"
#include "game/combat/fighter_data.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"
#include "game/core/time_control.h"
#include "game/flow/game_loop.h"
#include "game/flow/level_selector.h"
#include "game/presentation/fighter_ui_cam_setter.h"

namespace game {
namespace {

engine::Transform* StaticParent() {
  engine::GameObject* parent = LevelSelector::LevelStaticParent.Get();
  return parent ? &parent->transform() : nullptr;
}

// Does nothing for a null component or when no static parent is registered, so callers may pass
// the result of a handle's Get() unchecked.
void ReparentUnderStaticParent(engine::Component* c) {
  engine::Transform* parent = StaticParent();
  if (c && parent) c->transform().SetParent(parent, true);
}

// Knock-out slow motion and the boost's freeze: both go through the time-scale front.
void KnockOutSlowMotion() {
  TimeControl::SmoothChangeThenNormalize(0.2f, 0.75f, 5.0f, 0.0f, TimeControl::ControlType::Immediate, true, true);
}

}  // namespace

engine::BezierPathComponent* FighterController::ArenaPath() const { return arenaPath.Get(); }

// The handles are filled here because OnEnable may already need them: TakeOverFrom reads the
// animator of both the new and the old fighter.
void FighterController::OnCreate() {
  fighterPreviousPosition = transform().Position();
  moveCondition = 1.0f;
  FindBody();
  audioSource = GetComponent<engine::AudioSource>();
  animator = GetComponent<engine::Animator>();
  fighterData = GetComponent<FighterData>();
}

// Registers the fighter by role. A minion joins the list and leaves early, so it hears neither
// RoundReset nor the input events. The opponent and the player each own a single slot, and whoever
// held it before is destroyed. The slot is filled before the matching FighterSet event is raised,
// so a handler that reads the registry finds the new fighter.
void FighterController::OnEnable() {
  ReparentUnderStaticParent(this);

  if (isMinion) {
    AddEvent(EventName::UnlockScreenShown, IntAction::Of<&FighterController::DestroyMinion>(this));
    Fighter::AddMinion(this);
    return;
  }

  if (isOpponent) {
    FighterController* previous = Fighter::Opponent.Get();
    // A fighter enabled again while it is itself the registered one must not destroy itself.
    if (previous && previous != this) world().Destroy(previous->gameObject());
    Fighter::Opponent = this;
    ReparentUnderStaticParent(FighterUICamSetter::Opponent.Get());
    Events::OpponentFighterSet(0);
  } else {
    FighterController* previous = Fighter::Player.Get();
    if (previous && previous != this) TakeOverFrom(*previous);
    Fighter::Player = this;
    // Overrides whatever the content set: a player fighter is treated as humanoid.
    isNotHumanoid = false;
    ReparentUnderStaticParent(FighterUICamSetter::Player.Get());
    Events::PlayerFighterSet(Attributes::PlayerEquiptCharacterID());
  }

  if (isOpponent) {
    AddEvent(EventName::OpponentInputDecided, IntAction::Of<&FighterController::InputDecided>(this));
  } else {
    // Boosts, revival and the return to regular fight are heard by the player's fighter alone. It
    // acts for both sides, since ReturnToRegularFight also frees its ownOpponent.
    AddEvent(EventName::PlayerInputDecided, IntAction::Of<&FighterController::InputDecided>(this));
    AddEvent(EventName::PowerBoostUse, IntAction::Of<&FighterController::UsePowerBoostCombo>(this));
    AddEvent(EventName::PlayerReady, IntAction::Of<&FighterController::WaitOnIdle>(this));
    AddEvent(EventName::RoundEnd, IntAction::Of<&FighterController::ReturnToRegularFight>(this));
    AddEvent(EventName::PlayerWin, IntAction::Of<&FighterController::ReturnToRegularFight>(this));
    AddEvent(EventName::PlayerResurrectionCompleted, IntAction::Of<&FighterController::ResurrectionCompleted>(this));
    AddEvent(EventName::PlayerResurrected, IntAction::Of<&FighterController::Resurrect>(this));
  }
  AddEvent(EventName::RoundReset, IntAction::Of<&FighterController::RoundReset>(this));
  AddEvent(EventName::SceneChanged, IntAction::Of<&FighterController::OnSceneChanged>(this));
}

// The new player fighter (a character change) stands where the old one stood, on the same point of
// the path, in the same animation state and time, and the old one goes.
void FighterController::TakeOverFrom(FighterController& previous) {
  transform().SetPosition(previous.transform().Position());
  transform().SetEulerAngles(previous.transform().EulerAngles());
  distanceTravelled = previous.distanceTravelled;
  arenaPath = previous.arenaPath;
  // With a path, the copied distance decides the final place and replaces the position set above;
  // without one, the copied position stands. previousPos is taken after this so that it matches
  // where the fighter really ended up.
  if (ArenaPath()) MoveToPathPoint(distanceTravelled, true);
  previousPos = transform().Position();
  previousPos.y = 0.0f;
  engine::Animator* mine = animator.Get();
  engine::Animator* theirs = previous.animator.Get();
  if (mine && theirs) {
    mine->SetInteger("Win", theirs->GetInteger("Win"));
    // The old animator must be read before its object is destroyed below. A fighter 40% through
    // its idle passes on a normalizedTime of 0.4, and the new one goes on from there.
    const engine::AnimatorStateInfo info = theirs->GetCurrentAnimatorStateInfo(0);
    mine->Play(info.fullPathHash, 0, info.normalizedTime);
  }
  world().Destroy(previous.gameObject());
}

void FighterController::OnStart() { StartRoutine(FirstFrame()); }

// Waits for the end of the frame so that fighters enabled in the same frame are all registered,
// whatever their order. The player and the opponent each write the link in both directions, so the
// pair is joined whichever of them runs first, and again when one is replaced later. A minion sets
// only its own link and leaves the player aimed at the opponent.
engine::Routine FighterController::FirstFrame() {
  co_await engine::EndOfFrame{};
  engine::Random& random = world().random();
  if (isOpponent || isMinion) {
    gameObject().AddComponent<FighterAutoPlayer>();
    isDefencing = true;
    ownOpponent = Fighter::Player;
    FighterController* player = Fighter::Player.Get();
    if (isMinion && player) {
      const float r = random.Range(0.0f, 0.75f);
      const float side = random.Range(0, 2) == 1 ? 1.0f : -1.0f;
      const engine::Transform& pt = player->transform();
      // The forward share is at most 0.75, so at least 0.25 always goes sideways and a minion
      // never appears straight ahead. With r = 0.25 and side = -1 the offset is 0.25 forward and
      // 0.75 left, about 0.79 long; scaled by 5 to 15 that puts the minion some 4 to 12 units
      // away.
      const engine::Vec3 offset = pt.Forward() * r + pt.Right() * (1.0f - r) * side;
      transform().SetPosition(pt.Position() + offset * random.Range(5.0f, 15.0f));
    } else if (player) {
      player->ownOpponent = this;
    }
  } else {
    if (FighterController* opponent = Fighter::Opponent.Get()) opponent->ownOpponent = this;
    ownOpponent = Fighter::Opponent;
    if (IsAutoGuardActive()) isDefencing = true;
  }
  if (engine::Animator* a = animator.Get()) a->SetFloat("Speed", GameSettings.FightSpeed);
}

// Takes one of three ways: a normal reset to the idle, or, during a revival, a reduced one for the
// opponent and a get-up for the player. The lines after the branches apply to all of them. The
// revival flag must therefore be set before the round is reset.
void FighterController::RoundReset(int) {
  engine::Animator* a = animator.Get();
  if (a) a->SetInteger("Win", 0);
  if (!Fighter::IsResurrectionEnabled) {
    if (a) {
      a->SetFloat("IdleRate", 1.0f);
      a->Play("Idle", -1, world().random().Range(0.0f, 1.0f));
    }
    fighterPreviousPosition = transform().Position();
    currentComboGetHitCount = 0;
    BeatenSkinMeshAndBlendShapesUnset();
    if (Side() == FighterSide::Player) TakeOpeningStand();
  } else if (isOpponent) {
    // A revived player gets one more combo against a target it must destroy in time.
    currentComboGetHitCount = allowedComboCount - 1;
  } else if (!isMinion) {
    if (engine::BezierPathComponent* path = ArenaPath(); path && Fighter::Opponent) {
      engine::Vec3 at = Fighter::Opponent->transform().Position();
      at.y = 0.0f;
      // The revived player stands 1.5 along the path before the point nearest the opponent: with
      // the opponent at 12 the player gets up at 10.5.
      distanceTravelled = path->ClosestDistance(at) - 1.5f;
      MoveToPathPoint(distanceTravelled, true);
      previousPos = transform().Position();
      previousPos.y = 0.0f;
    }
    if (a) a->SetTrigger("GetUp");
    animationOffset = engine::Vec3(0.0f);
    fighterPreviousPosition = transform().Position();
  }
  // Die returns at once while isDead is set, so this is what lets the fighter be knocked out again
  // in the new round.
  isDead = false;
  knockOutDown = false;
  totalHitInRound = 0;
  moveCondition = 1.0f;
}

// A minion has no queue (its auto-player writes "Hit" itself): it must never clear the player's.
void FighterController::ClearOwnQueue() {
  if (Side() != FighterSide::Minion) ComboPredictor::ResetInputQueue(Side() == FighterSide::Opponent);
}

// A chosen attack can wait in two places, the input queue and the animator's "Hit", and both are
// emptied. Unlike FighterReset, this leaves the combo counters and ready as they are.
void FighterController::DropChosenAttack() {
  ClearOwnQueue();
  if (engine::Animator* a = animator.Get()) a->SetInteger("Hit", 0);
}

void FighterController::FighterReset(int) {
  ClearOwnQueue();
  // An input already taken into "Hit" would otherwise start its attack after the next reset (once
  // the victory pose gives way to the idle) and land it on the next opponent before the round began.
  if (engine::Animator* a = animator.Get()) a->SetInteger("Hit", 0);
  // The auto-player starts combos only while the player is ready, so clearing this on the player
  // holds the opponent back.
  ready = false;
  hitCount = 0;
  hitStep = 0;
  inACombo = false;
  finishHimModeEnabled = false;
}

// A minion's death only removes the minion, while the death of either main fighter ends the round.
// In that case both fighters are reset first, then the winner's pose is set, and only then are the
// result events raised, so handlers find no attack still waiting.
void FighterController::Die(bool withDieAnim) {
  // dying_ guards against a second knock-out reported from inside the handlers of the first.
  if (isDead || dying_) return;
  dying_ = true;
  engine::Random& random = world().random();
  if (isMinion) {
    if (FighterController* player = Fighter::Player.Get()) {
      engine::Vec3 to = player->transform().Position() - transform().Position();
      to.y = 0.0f;
      // A minion standing exactly on the player's spot has no direction to turn to, so it keeps
      // its facing. The height was dropped above to keep the body upright.
      if (glm::dot(to, to) > 1e-8f) transform().SetForward(to);
    }
    transform().SetParent(nullptr, true);
    SettleDeadMinionBody();
    Invoke("DestroyImm", 3.0f);
  } else {
    if (FighterController* p = Fighter::Player.Get()) p->FighterReset(0);
    if (FighterController* o = Fighter::Opponent.Get()) o->FighterReset(0);
    const int level = Attributes::ProgressLevelCache();
    if (isOpponent) {
      if (FighterController* p = Fighter::Player.Get(); p && p->animator)
        p->animator->SetInteger("Win", random.Range(1, 7));
      Events::PlayerWin(level);
      Events::OpponentLost(level);
      // Counts the player's losses against wins without going below zero: 2 becomes 1 after a win,
      // 0 stays 0, and a loss adds 1.
      playerLoseLevel = std::max(0, playerLoseLevel - 1);
      // Each death leaves the list at once, so walk a copy.
      for (FighterController* minion : Fighter::MinionsSnapshot()) minion->GetHit();
    } else {
      if (FighterController* o = Fighter::Opponent.Get(); o && o->animator)
        o->animator->SetInteger("Win", random.Range(1, 7));
      Events::OpponentWin(level);
      Events::PlayerLost(level);
      playerLoseLevel += 1;
    }
    Fighter::IsResurrectionEnabled = false;
    // Clears the dying fighter's own boost and frees its rival. The player's subscriptions to
    // PlayerWin and RoundEnd cover the other direction when it is the opponent that dies.
    ReturnToRegularFight(0);
    Events::RoundEnd(0);
  }
  if (withDieAnim) {
    if (engine::Animator* a = animator.Get()) {
      a->SetTrigger("GetHit");
      a->SetInteger("GetHitIndex", int(HitReact::KO));
      a->SetFloat("KoType", float(random.Range(0, 2)));
      // A "GetUp" still pending from a revival could otherwise raise the fighter again straight
      // after the fall.
      a->ResetTrigger("GetUp");
    }
    if (!isMinion) KnockOutSlowMotion();
  }
  // A dead minion leaves the registry now, although its object remains for three more seconds, so
  // code that walks the minions no longer meets it.
  RemoveMinion();
  // Set last, so handlers of the events above still read isDead as false. A RoundReset run from
  // inside one of them would have its clearing undone here.
  isDead = true;
  dying_ = false;
}

// Empties both queues and both "Hit" values so that no earlier input starts an attack, then stuns
// the opponent. The mode flag is set on the fighter this is called on; the auto-player tests the
// opponent's flag and starts no combo while it is set. ReturnToRegularFight lifts the stun and
// FighterReset clears the flag.
void FighterController::FinishHimBeforeDie() {
  ComboPredictor::ResetInputQueue(false);
  ComboPredictor::ResetInputQueue(true);
  FighterController* player = Fighter::Player.Get();
  FighterController* opponent = Fighter::Opponent.Get();
  if (player && player->animator) player->animator->SetInteger("Hit", 0);
  if (opponent && opponent->animator) {
    opponent->animator->SetInteger("Hit", 0);
    opponent->animator->SetBool("Stunned", true);
    opponent->animator->SetTrigger("Stun");
  }
  finishHimModeEnabled = true;
  Events::FinishHim(0);
}

void FighterController::Resurrect(int) {
  // The price grows with the level: a revival on level 4 takes 100 coins.
  Attributes::AddCoin(-25 * Attributes::ProgressLevelCache());
  Fighter::IsResurrectionEnabled = true;
  GameLoop::ResetRound(false);
}

// Ends a boost or stun for this fighter and its rival. Several events and the boost countdown can
// call it for the same ending, so it must stay harmless when repeated. Without a rival only the
// fighter's own boost is cleared.
void FighterController::ReturnToRegularFight(int) {
  if (FighterData* data = fighterData.Get()) data->usingPowerBoost = false;
  isAttackDoubled = false;
  FighterController* other = ownOpponent.Get();
  if (!other) return;
  if (other->animator) other->animator->SetBool("Stunned", false);
  other->attackLock = false;
  // The beaten look goes only from half health upwards: with a capacity of 100, a rival at 50 is
  // restored and one at 49 keeps it.
  if (FighterData* od = other->fighterData.Get();
      od && od->attributes.healthCurrent >= float(od->attributes.healthCapacity / 2))
    other->BeatenSkinMeshAndBlendShapesUnset();
  // The event names the injured side, which is the rival: when the opponent runs this, the
  // player's injury ends. The flag is cleared before the event is raised, so a repeated call does
  // not announce the same end twice. OpponentInjureEnd also makes the auto-player ready again.
  if (other->isInjured) {
    other->isInjured = false;
    (isOpponent ? Events::PlayerInjureEnd : Events::OpponentInjureEnd)(0);
  }
}

// Skill 0 stuns and locks the opponent for 5 seconds; any other skill doubles the player's attack
// for 8. BoostCountDown ends both through ReturnToRegularFight, so whatever is switched on here
// must be switched off there.
void FighterController::UsePowerBoostCombo(int skillIndex) {
  if (FighterData* data = fighterData.Get()) data->usingPowerBoost = true;
  TimeControl::SmoothChangeThenNormalize(0.02f, 16.0f, 16.0f, 0.1f, TimeControl::ControlType::Immediate, false, false);
  FighterController* opponent = Fighter::Opponent.Get();
  if (skillIndex == 0) {
    if (opponent) {
      if (opponent->animator) {
        opponent->animator->SetBool("Stunned", true);
        opponent->animator->SetTrigger("Stun");
      }
      opponent->attackLock = true;
      // Both values are below the 0.9 the auto-player requires, so it begins no new combo until
      // the condition has recovered.
      opponent->moveCondition = opponent->isNotHumanoid ? 0.75f : 0.1f;
    }
    StartRoutine(BoostCountDown(5.0f, skillIndex));
  } else {
    if (animator) animator->SetTrigger("PowerUp");
    isAttackDoubled = true;
    StartRoutine(BoostCountDown(8.0f, skillIndex));
    if (opponent) {
      // This lock is separate from attackLock: it drops the combo in progress and is released by
      // the player's next landed blow, not by the countdown.
      if (auto* ap = opponent->GetComponent<FighterAutoPlayer>()) ap->Lock();
    }
  }
}

// Checked every frame so that the death of either fighter ends the boost early. PowerBoostEnd is
// raised in that case too, so listeners get their end signal either way. A rival that has been
// destroyed reads as absent and does not stop the count.
engine::Routine FighterController::BoostCountDown(float duration, int skillIndex) {
  const double start = world().time().time;
  while (world().time().time - start < double(duration) && !isDead && !(ownOpponent && ownOpponent->isDead))
    co_await engine::EndOfFrame{};
  ReturnToRegularFight(0);
  Events::PowerBoostEnd(skillIndex);
}

// Starts no wait: it runs on PlayerReady and ends the guard boost there.
void FighterController::WaitOnIdle(int) {
  if (FighterData* data = fighterData.Get()) data->usingGuardBoost = false;
}

void FighterController::OnSceneChanged(int) {
  engine::Vec3 p = transform().Position();
  p.y = 0.0f;
  transform().SetPosition(p);
}

void FighterController::ProvokeAndInjure(int) {
  // RoundReset sets the count back to zero, so there is no provoking until a hit has been counted
  // in the current round.
  if (totalHitInRound < 1 || GameSettings.UseFastTurn) return;
  if (animator) animator->SetInteger("Provoke", world().random().Range(1, 6));
}

// Each call uses up one of the allowed combos, and running out costs the player the round, not the
// target. With allowedComboCount 3 the first three calls pass and the fourth, 4 > 3, knocks the
// player out. Die(false) skips the fall and the slow motion.
void FighterController::NotHumanoidDestroyCheck(int) {
  currentComboGetHitCount += 1;
  if (!isDead && currentComboGetHitCount > allowedComboCount) {
    if (FighterController* player = Fighter::Player.Get()) player->Die(false);
  }
}

// Die, DestroyMinion and OnDisable may all reach this for the same minion; the membership test
// makes the later calls do nothing, as does calling it on a main fighter.
void FighterController::RemoveMinion() {
  if (isMinion && Fighter::HasMinion(this)) Fighter::RemoveMinion(this);
}

void FighterController::DestroyMinion(int) {
  RemoveMinion();
  world().Destroy(gameObject());
}

// Die schedules this by its name as a string, so renaming it means changing the Invoke call and
// the registration below as well.
void FighterController::DestroyImm() { DestroyMinion(0); }

// Destruction comes through here too (BrioBase::OnDestroy), so a destroyed minion leaves the list.
void FighterController::OnDisable() {
  BrioBase::OnDisable();
  RemoveMinion();
}

// The beaten look is undone: the normal mesh (child 1) shows again and the beaten mesh (child 2)
// hides. Our fighters are rigid primitives without blend shapes, so the blend-shape half of the
// beaten look has nothing to reset (see docs/combat.md).
void FighterController::BeatenSkinMeshAndBlendShapesUnset() {
  if (isNotHumanoid || !beatenBlendShapeEffected) return;
  beatenBlendShapeEffected = false;
  // The meshes are switched back only if they were swapped; otherwise clearing the flag above is
  // all there is to undo.
  if (beatenSkinMeshEffected) {
    if (engine::Transform* normal = transform().GetChild(1)) normal->gameObject().SetActive(true);
    if (engine::Transform* beaten = transform().GetChild(2)) beaten->gameObject().SetActive(false);
    beatenSkinMeshEffected = false;
  }
}

namespace {
// Fields and operations are bound by these strings, so they must stay in step with whatever uses
// the names, such as the delayed "DestroyImm" call in Die.
const engine::Registration<FighterController> kFighterController("FighterController", [](auto& t) {
  t.Field("isMinion", &FighterController::isMinion);
  t.Field("isOpponent", &FighterController::isOpponent);
  t.Field("isNotHumanoid", &FighterController::isNotHumanoid);
  t.Field("allowedComboCount", &FighterController::allowedComboCount);
  t.Field("isBoss", &FighterController::isBoss);
  t.Field("useDefaultSoundSet", &FighterController::useDefaultSoundSet);
  t.Field("punchAndKickSounds", &FighterController::punchAndKickSounds);
  t.Operation("RoundReset", &FighterController::RoundReset);
  t.Operation("FighterReset", &FighterController::FighterReset);
  t.Operation("Resurrect", &FighterController::Resurrect);
  t.Operation("ReturnToRegularFight", &FighterController::ReturnToRegularFight);
  t.Operation("UsePowerBoostCombo", &FighterController::UsePowerBoostCombo);
  t.Operation("ProvokeAndInjure", &FighterController::ProvokeAndInjure);
  t.Operation("NotHumanoidDestroyCheck", &FighterController::NotHumanoidDestroyCheck);
  t.Operation("DestroyMinion", &FighterController::DestroyMinion);
  t.Operation("DestroyImm", &FighterController::DestroyImm);
  t.Operation("HitMoment", &FighterController::HitMoment);
  t.Operation("HitNow", &FighterController::HitNow);
  t.Operation("NoHit", &FighterController::NoHit);
  t.Operation("Slower", &FighterController::Slower);
  t.Operation("EvenSlower", &FighterController::EvenSlower);
  t.Operation("ThrowCall", &FighterController::ThrowCall);
  t.Operation("TouchBegin", &FighterController::TouchBegin);
  t.Operation("InputDecided", &FighterController::InputDecided);
});
}  // namespace

}  // namespace game
