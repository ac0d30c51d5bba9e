// The attack half of FighterController: the fatigue gate, the hit moments of the attack clips, the
// damage rule applied to the victim, throwing equipment away, and keeping the player and the opponent
// on the arena path, facing each other, while their root motion moves them.
#include <cstring>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/haptics/haptics.h"
#include "engine/path/path_component.h"
#include "game/combat/combo_predictor.h"
#include "game/combat/damage_rule.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"
#include "game/core/time_control.h"
#include "game/feedback/combo_count_ui.h"
#include "game/flow/opponent_placer.h"
#include "game/shop/equipment_placer.h"

namespace game {
namespace {

// Where the fighters stand on the path when a round opens: the player at 4 m, the opponent 1.25 m
// further along, facing back.
constexpr float kPlayerStart = 4.0f;
constexpr float kOpponentAhead = 1.25f;

void HitStop(float wait, bool changeFixedTimeStep) {
  TimeControl::ResetMixers();
  TimeControl::SmoothChangeThenNormalize(0.02f, 100.0f, 50.0f, wait, TimeControl::ControlType::Immediate, false,
                                         changeFixedTimeStep);
}

}  // namespace

// The tired events are the player's and the opponent's; a minion tires without a word.
bool FighterController::CanSetAttackMove() {
  if (ownOpponent && ownOpponent->finishHimModeEnabled) moveCondition = 1.0f;
  const FighterSide side = Side();
  if (attackLock && moveCondition < 0.9f) {
    if (side == FighterSide::Player) Events::PlayerTiredAlert(0);
    if (side == FighterSide::Opponent) Events::OpponentTiredAlert(0);
    return false;
  }
  if (ready && moveCondition >= 0.3f) return true;
  ClearOwnQueue();
  attackLock = true;
  if (ready && side == FighterSide::Player) Events::PlayerTired(0);
  if (ready && side == FighterSide::Opponent) Events::OpponentTired(0);
  return false;
}

void FighterController::InputDecided(int) {
  if (CanSetAttackMove() && (GameSettings.FightPlayType != PlayType::NoButtons || touching)) {
    attackLock = false;
    touching = false;
  }
}

void FighterController::TouchBegin(int) {
  if (GameSettings.FightPlayType != PlayType::NoButtons) return;
  if (!ready || isDead || !ownOpponent || ownOpponent->isDead) return;
  if (animator) animator->ResetTrigger("PowerUp");
  touching = true;
}

void FighterController::HitMoment(int) {
  if (isMinion) {
    ComboCountUI::guardCount += 1;
    return;
  }
  if (isOpponent) {
    Events::OpponentHitMoment(hitStep);
    ComboCountUI::guardCount += 1;
  } else {
    Events::PlayerHitMoment(hitStep);
    ComboCountUI::uiCount += 1;
  }
}

void FighterController::HitNow(int) {
  if (isDead) return;
  totalHitInRound += 1;
  EquipmentPlacer* equipment = nullptr;
  if (isOpponent || isMinion) {
    HitStop(0.01f, false);
    if (FighterController* player = Fighter::Player.Get()) player->GetHit();
    if (!isMinion) Events::OpponentHit(hitStep);
    equipment = EquipmentPlacer::CurrentOpponentEquipment.Get();
  } else {
    HitStop(0.015f, false);
    if (FighterController* opponent = Fighter::Opponent.Get()) opponent->GetHit();
    // A killed minion leaves the list at once, so walk a copy.
    for (FighterController* minion : Fighter::MinionsSnapshot())
      if (minion->isMinionActive) minion->GetHit();
    Events::PlayerHit(hitStep);
    equipment = EquipmentPlacer::CurrentPlayerEquipment.Get();
  }
  if (!equipment) useDefaultSoundSet = true;
  if (useDefaultSoundSet && !punchAndKickSounds.empty()) {
    if (engine::AudioSource* source = audioSource.Get()) {
      const int i = world().random().Range(0, int(punchAndKickSounds.size()));
      source->PlayOneShot(punchAndKickSounds[size_t(i)]);
    }
  }
  world().GetSystem<engine::Haptics>().ImpactMedium();
}

void FighterController::NoHit(int) {
  HitStop(0.01f, true);
  world().GetSystem<engine::Haptics>().ImpactMedium();
}

void FighterController::GetHit() {
  if (isDead) return;
  FighterData* data = fighterData.Get();
  FighterController* attacker = ownOpponent.Get();
  if (!attacker || !data) return;
  FighterData* attackerData = attacker->fighterData.Get();

  DamageInput in;
  in.victimCondition = moveCondition;
  in.victimDefending = isDefencing;
  in.victimIsOpponent = isOpponent && !isMinion;
  in.victimIsBoss = isBoss;
  in.hitRate = attacker->hitRate;
  in.power = attackerData ? attackerData->attributes.powerCurrent : 0;
  in.attackDoubled = attacker->isAttackDoubled;
  if (const EquipmentPlacer* eq = EquipmentPlacer::CurrentPlayerEquipment.Get()) {
    in.playerHasEquipment = true;
    in.equipmentExtraPowerPercent = eq->extraPowerPercent;
  }
  in.opponentDifficulty = GameSettings.OpponentDifficulty;
  in.setEasierOnLost = GameSettings.SetEasierOnLost;
  in.evenEasier = GameSettings.EvenEasier;
  in.playerLoseLevel = playerLoseLevel;
  const float d = HitDamage(in);

  const bool guardBoost = data->usingGuardBoost;
  float& health = data->attributes.healthCurrent;
  health -= d;
  if (health < 0.0f) health = 0.0f;

  engine::Animator* a = animator.Get();
  if (isMinion) {
    health = 0.0f;
    Die(true);
  } else if (isOpponent) {
    if (health >= 1.0f) {
      if (a) {
        a->SetTrigger("GetHit");
        a->SetInteger("GetHitIndex", int(hitReact));
      }
    } else if (!GameSettings.FinishHimBeforeDie || finishHimModeEnabled) {
      Die(true);
    } else {
      FinishHimBeforeDie();
    }
    // The blow interrupts the opponent's combo, and the attack it had chosen and not yet begun goes
    // with it: a cancelled combo lands nothing more.
    DropChosenAttack();
  } else {
    if (health < 1.0f) {
      Die(true);
    } else if (a) {
      // Mid-combo the player shrugs off an ordinary opponent's blow, never a boss's.
      if (!(inACombo && !attacker->isBoss)) a->SetTrigger("GetHit");
      a->SetInteger("GetHitIndex", int(guardBoost ? HitReact::Guard : hitReact));
    }
  }
  lastHitDamage = (!isOpponent && !isMinion && guardBoost) ? d * 0.5f : d;
}

void FighterController::OnAnimationMove() {
  if (engine::Animator* a = animator.Get()) a->ApplyBuiltinRootMotion();
  const engine::Vec3 now = transform().Position();
  animationOffset = now - fighterPreviousPosition;
  fighterPreviousPosition = now;
}

void FighterController::MoveToPathPoint(float distance, bool groundCorrected) {
  engine::BezierPathComponent* path = ArenaPath();
  if (!path) return;
  engine::Vec3 p = path->PointAtDistance(distance);
  if (groundCorrected) p = OpponentPlacer::GetCorrectedTarget(p);
  transform().SetPosition(p);
}

// Stands on the path at that distance (keeping the height), the path following taking it from there.
void FighterController::StandAt(float distance) {
  engine::BezierPathComponent* path = ArenaPath();
  if (!path) return;
  distanceTravelled = distance;
  engine::Vec3 p = path->PointAtDistance(distance);
  p.y = transform().Position().y;
  MoveBody(p);
  transform().SetPosition(p);
  previousPos = p;
  previousPos.y = 0.0f;
  fighterPreviousPosition = p;
  animationOffset = engine::Vec3(0.0f);
}

// A new round opens where the first one did: a knock-out throws the fallen fighter back, and without
// this the next round would start further apart (and the fight camera further away) each time.
void FighterController::TakeOpeningStand() {
  if (!ArenaPath()) return;
  StandAt(kPlayerStart);
  FighterController* opponent = Fighter::Opponent.Get();
  // An opponent still walking in (its placement component) takes its stand itself.
  if (!opponent || opponent == this || opponent->gameObject().GetComponent<OpponentPlacer>()) return;
  if (!opponent->ArenaPath()) opponent->arenaPath = arenaPath;
  opponent->StandAt(kPlayerStart + kOpponentAhead);
}

bool FighterController::WalkedInByPlacer() {
  // The placer leaves only by being destroyed, which moves the hierarchy's version at once.
  const uint64_t version = world().HierarchyVersion();
  if (placerCheckedAt_ != version) {
    placerCheckedAt_ = version;
    hasPlacer_ = gameObject().GetComponent<OpponentPlacer>() != nullptr;
  }
  return hasPlacer_;
}

void FighterController::OnLateUpdate() {
  if (isMinion) {
    FighterController* player = Fighter::Player.Get();
    isMinionActive = player && glm::distance(transform().Position(), player->transform().Position()) < 2.5f;
    return;
  }
  if (isOpponent && WalkedInByPlacer()) return;
  if (isDead) {
    FreezeBodyRotation();
    return;
  }
  FollowPath();
}

void FighterController::FollowPath() {
  if (!ArenaPath()) {
    engine::GameObject* tagged = world().FindWithTag("Path");
    engine::BezierPathComponent* found = tagged ? tagged->GetComponent<engine::BezierPathComponent>() : nullptr;
    if (!found) return;
    arenaPath = found;
    if (isOpponent) {
      if (FighterController* player = Fighter::Player.Get()) {
        engine::Vec3 at = player->transform().Position();
        at.y = 0.0f;
        distanceTravelled = found->ClosestDistance(at) + kOpponentAhead;
      }
      MoveToPathPoint(distanceTravelled, true);
    } else {
      distanceTravelled = kPlayerStart;
      MoveToPathPoint(distanceTravelled, false);
      if (FighterController* opponent = Fighter::Opponent.Get())
        opponent->transform().SetPosition(found->PointAtDistance(kPlayerStart + kOpponentAhead));
    }
    previousPos = transform().Position();
    previousPos.y = 0.0f;
  }
  engine::BezierPathComponent* path = ArenaPath();

  engine::Vec3 flat = transform().Position();
  const float height = flat.y;
  flat.y = 0.0f;
  const engine::Vec3 move = flat - previousPos;
  const float length = glm::length(move);
  float m = 0.0f;
  if (length > 1e-6f) m = length * glm::dot(move / length, transform().Forward());
  distanceTravelled += isOpponent ? -m : m;

  const engine::BezierPath::Spot spot = path->SpotAtDistance(distanceTravelled, pathWalker_);
  engine::Vec3 point = spot.point;
  engine::Vec3 direction = spot.direction;
  point.y = height;
  if (isOpponent) direction = -direction;
  direction.y = 0.0f;
  engine::Quat facing;
  if (glm::dot(direction, direction) > 1e-8f) {
    // The path turns the fighter only where it moved along it: the same way faces the same.
    if (std::memcmp(&direction, &facingAlong_, sizeof direction) != 0) {
      facingAlong_ = direction;
      pathFacing_ = engine::LookRotation(direction, engine::kUp);
    }
    facing = pathFacing_;
  } else {
    facing = transform().Rotation();
  }
  MoveBody(point);
  transform().SetPositionAndRotation(point, facing);
  previousPos = point;
  previousPos.y = 0.0f;

  if (isOpponent) {
    if (FighterController* player = Fighter::Player.Get()) {
      const engine::Transform& pt = player->transform();
      const engine::Vec3 toMe = transform().Position() - pt.Position();
      if (glm::dot(pt.Forward(), toMe) < 0.0f) transform().SetPosition(pt.Position() + pt.Forward());
    }
  }
}

}  // namespace game
