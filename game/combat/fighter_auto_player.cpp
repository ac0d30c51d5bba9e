// The opponent's and the minions' decision loop (see fighter_auto_player.h).
#include "game/combat/fighter_auto_player.h"

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/combat/combo_predictor.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"

namespace game {

namespace {

// Clears a flag when the routine that owns it ends, however it ends (finished, stopped, or its
// object deactivated or destroyed).
struct RunningFlag {
  bool& flag;
  explicit RunningFlag(bool& f) : flag(f) { flag = true; }
  ~RunningFlag() { flag = false; }
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;
};

}  // namespace

FighterController* FighterAutoPlayer::Self() const { return GetComponent<FighterController>(); }

bool FighterAutoPlayer::IsMinion() const {
  const FighterController* self = Self();
  return self && self->isMinion;
}

void FighterAutoPlayer::OnEnable() {
  AddEvent(EventName::RoundBegin, IntAction::Of<&FighterAutoPlayer::StartFight>(this));
  AddEvent(EventName::OpponentInjureEnd, IntAction::Of<&FighterAutoPlayer::ReadyToFight>(this));
  AddEvent(EventName::PlayerTired, IntAction::Of<&FighterAutoPlayer::ReadyToFight>(this));
  AddEvent(EventName::PlayerComboInterrupted, IntAction::Of<&FighterAutoPlayer::ReadyToFight>(this));
  AddEvent(EventName::PlayerHit, IntAction::Of<&FighterAutoPlayer::CancelFight>(this));
  AddEvent(EventName::PlayerLost, IntAction::Of<&FighterAutoPlayer::CancelFight>(this));
  AddEvent(EventName::PlayerComboEnd, IntAction::Of<&FighterAutoPlayer::SetNoHitCount>(this));
  // The first level teaches: the opponent waits for the player's first blow (or, with the button
  // tutorials, the player's first finished combo).
  if (Attributes::ProgressLevelCache() == 1) {
    turns.Lock();
    AddEvent(GameSettings.ShowButtonTutorials ? EventName::PlayerComboEnd : EventName::PlayerHit,
             IntAction::Of<&FighterAutoPlayer::UnlockFight>(this));
  }
  if (IsMinion()) StartFight(0);
}

void FighterAutoPlayer::StartFight(int) {
  // A retried or revived round raises RoundBegin again against the same opponent: one loop only,
  // started over so the opening pause comes back.
  if (fightCo) StopRoutine(fightCo);
  fightCo = StartRoutine(Fight());
}

engine::Routine FighterAutoPlayer::Fight() {
  engine::Random& random = world().random();
  co_await engine::WaitSeconds{random.Range(0.5f, 1.0f)};
  for (;;) {
    const FighterController* player = Fighter::Player.Get();
    if (turns.readyToFight && player && player->ready) {
      co_await engine::WaitSeconds{random.Range(0.4f, 0.8f)};
      const FighterController* opponent = Fighter::Opponent.Get();
      if (!comboRunning && opponent && opponent->moveCondition > 0.9f && !opponent->finishHimModeEnabled) {
        StartRoutine(MakeACombo());
        turns.ComboStarted();
        const bool boss = opponent->isBoss;
        co_await engine::WaitSeconds{boss ? random.Range(0.25f, 0.75f) : random.Range(0.3f, 1.25f)};
      }
    }
    turns.CountIdleTurn();
    co_await engine::EndOfFrame{};
  }
}

engine::Routine FighterAutoPlayer::MakeACombo() {
  RunningFlag running(comboRunning);
  engine::Random& random = world().random();
  const FighterController* player = Fighter::Player.Get();
  const int length =
      OpponentTurns::ComboLength(random, player ? player->moveCondition : 1.0f, Attributes::ProgressLevelCache());
  for (int i = 0; i < length; ++i) {
    co_await engine::WaitSeconds{random.Range(0.2f, 0.4f)};
    if (turns.cancelFight) co_return;
    Hit(OpponentTurns::AttackKind(random));
  }
  turns.ComboFinished();
}

void FighterAutoPlayer::Hit(int touchType) {
  if (IsMinion()) {
    if (FighterController* self = Self(); self && self->animator) self->animator->SetInteger("Hit", 1);
    return;
  }
  // A non-humanoid target (a punching bag, a vending machine) takes blows and never strikes back.
  if (const FighterController* self = Self(); self && self->isNotHumanoid) return;
  Events::OpponentInputDecided(touchType);
}

void FighterAutoPlayer::ReadyToFight(int) { turns.BecomeReady(); }

// The combo stops before its next attack, and the attack already chosen is dropped with it. A
// minion's auto-player drops its own minion's attack, never the opponent's queue.
void FighterAutoPlayer::CancelFightImmediately() {
  turns.CancelCombo();
  if (FighterController* self = Self()) {
    self->DropChosenAttack();
  } else {
    ComboPredictor::ResetInputQueue(true);
  }
}

void FighterAutoPlayer::CancelFight(int hitStep) {
  const FighterController* player = Fighter::Player.Get();
  const FighterController* opponent = Fighter::Opponent.Get();
  const float playerCondition = player ? player->moveCondition : 1.0f;
  if (turns.BlowCancelsCombo(playerCondition, opponent && opponent->isBoss)) CancelFightImmediately();
  turns.SeePlayerBlow(hitStep);
}

void FighterAutoPlayer::SetNoHitCount(int) { turns.PlayerComboEnded(); }

void FighterAutoPlayer::UnlockFight(int) {
  turns.Unlock();
  RemoveEvent(EventName::PlayerComboEnd, IntAction::Of<&FighterAutoPlayer::UnlockFight>(this));
  RemoveEvent(EventName::PlayerHit, IntAction::Of<&FighterAutoPlayer::UnlockFight>(this));
}

void FighterAutoPlayer::Lock() {
  CancelFightImmediately();
  turns.Lock();
  AddEvent(EventName::PlayerHit, IntAction::Of<&FighterAutoPlayer::UnlockFight>(this));
}

namespace {
const engine::Registration<FighterAutoPlayer> kFighterAutoPlayer("FighterAutoPlayer", [](auto& t) {
  t.template Base<BrioBase>();
  t.Operation("StartFight", &FighterAutoPlayer::StartFight);
  t.Operation("ReadyToFight", &FighterAutoPlayer::ReadyToFight);
  t.Operation("CancelFightImmediately", &FighterAutoPlayer::CancelFightImmediately);
  t.Operation("CancelFight", &FighterAutoPlayer::CancelFight);
  t.Operation("SetNoHitCount", &FighterAutoPlayer::SetNoHitCount);
  t.Operation("Hit", &FighterAutoPlayer::Hit);
  t.Operation("UnlockFight", &FighterAutoPlayer::UnlockFight);
  t.Operation("Lock", &FighterAutoPlayer::Lock);
});
}  // namespace

}  // namespace game
