// The round loop (see game_loop.h).
#include "game/flow/game_loop.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/animation/clip_player.h"
#include "engine/audio/audio_system.h"
#include "engine/camera_rig/camera_rig.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"
#include "game/core/time_control.h"
#include "game/flow/level_selector.h"

namespace game {

namespace {

// Condition regained per scaled second.
constexpr float kPlayerRecovery = 0.5f;
// Used while the player's attack is doubled: from 0 to full takes about 1.7 seconds, against 2 at
// the plain rate.
constexpr float kPlayerBoostedRecovery = 0.6f;
// From 0 to full in 2.5 seconds, or in 4 at the easier rate below, which applies when the
// EvenEasier setting is on.
constexpr float kOpponentRecovery = 0.4f;
constexpr float kOpponentEasierRecovery = 0.25f;
// A fighter locked by fatigue stays in the tired idle until its condition is back here.
constexpr float kRested = 0.9f;

// Passes a missing camera on as a missing animator, so SetShakeTrigger needs just one null test.
engine::Animator* AnimatorOf(engine::CameraRig* cam) {
  return cam ? cam->gameObject().GetComponent<engine::Animator>() : nullptr;
}

// The tired idle while locked by fatigue; otherwise back to the plain idle (1) or the guard idle (2).
void BlendIdle(FighterController& f, float dt) {
  static const int kIdleRate = engine::Animator::StringToHash("IdleRate");
  engine::Animator* animator = f.animator.Get();
  // The lock is held up to 0.9, not released at the first bit of recovery. A player at condition 0
  // with the plain rate of 0.5 stays locked for 1.8 seconds.
  if (f.attackLock && f.moveCondition < kRested) {
    if (animator) animator->SetFloat(kIdleRate, 0.0f);
    return;
  }
  // Cleared before the animator test, so a fighter without an animator still gets its attack back.
  f.attackLock = false;
  if (!animator) return;
  const bool guard = IsAutoGuardActive() || f.isDefencing;
  const float target = guard ? 2.0f : 1.0f;
  // The share of the remaining distance covered this frame, twice as large towards the guard. A
  // frame of 0.05 s gives 0.8 for the guard and 0.4 for the plain idle; the cap at 1 keeps a long
  // frame from shooting past the target.
  const float t = std::min(1.0f, dt * (guard ? 16.0f : 8.0f));
  const float current = animator->GetFloat(kIdleRate);
  // Settled on the idle (the blend stays where it is): nothing to write.
  if (const float next = current + (target - current) * t; next != current) animator->SetFloat(kIdleRate, next);
}

}  // namespace

void GameLoop::ResetRound(bool levelRestart) {
  if (levelRestart) Events::RoundRestart(Attributes::ProgressLevelCache());
  Events::RoundReset(Attributes::ProgressLevelCache());
}

void GameLoop::OnCreate() {
  world().time().targetFrameRate = 60;
  // Called for its side effect: reading the stored level refreshes the cache, which ResetRound
  // passes to its events from OnStart on.
  Attributes::ProgressLevel();
  if (GameSettings.UseEntryAnim && entryAnim) entryAnim->gameObject().SetActive(true);
}

void GameLoop::OnEnable() {
  AddEvent(EventName::TouchEnd, IntAction::Of<&GameLoop::RoundBegin>(this));
  AddEvent(EventName::RoundReset, IntAction::Of<&GameLoop::RoundReset>(this));
  AddEvent(EventName::PlayerHit, IntAction::Of<&GameLoop::CameraShake>(this));
  AddEvent(EventName::OpponentHit, IntAction::Of<&GameLoop::CameraShake>(this));
  AddEvent(EventName::PowerBoostUse, IntAction::Of<&GameLoop::EffectShake>(this));
  AddEvent(EventName::PlayerLost, IntAction::Of<&GameLoop::PlayerLostDeadCam>(this));
  AddEvent(EventName::OpponentLost, IntAction::Of<&GameLoop::OpponentLostDeadCam>(this));
}

// The scene's first round is not a retry, so RoundRestart is not raised and no failed level is
// reported for it.
void GameLoop::OnStart() { ResetRound(false); }

void GameLoop::RoundReset(int) {
  // From here the next TouchEnd can begin a round again; RoundBegin ignores touches while this is
  // true.
  IsGameStarted = false;
  // Makes the next PlayerTurn call do nothing, as the routine started below already returns the
  // camera for this reset.
  roundResetPlayerReadyInvoke = true;
  StartRoutine(ReadyRoutine(0.1f));
}

// Gives the view back to the fight camera once three waits are over: the delay, then a provoking
// opponent or an injured player, then the entry animation.
engine::Routine GameLoop::ReadyRoutine(float seconds) {
  co_await engine::WaitSeconds{seconds};
  for (;;) {
    // Both handles are read again each frame, since a fighter can be replaced while the routine
    // sleeps. A missing fighter holds nothing up.
    const FighterController* opponent = Fighter::Opponent.Get();
    const FighterController* player = Fighter::Player.Get();
    if (!(opponent && opponent->isProvoking) && !(player && player->isInjured)) break;
    co_await engine::EndOfFrame{};
  }
  while (entryAnim && entryAnim->IsPlaying()) co_await engine::EndOfFrame{};
  SetCam();
}

void GameLoop::RoundBegin(int) {
  if (IsGameStarted) return;
  // Ends whatever slow motion is still on, including the slower time scale that the intro's
  // director sets.
  TimeControl::SetImmediately(1.0f, true, true);
  engine::AudioListener::SetVolume(1.0f);
  // Set before the events below are raised, so their listeners already see a running round.
  IsGameStarted = true;
  // A touch cuts the entry animation short; once stopped, it no longer holds up a ReadyRoutine
  // that waits for it to finish.
  if (entryAnim) {
    entryAnim->Stop();
    entryAnim->gameObject().SetActive(false);
  }
  // Comes before Events::RoundBegin, so PlayerReady is raised first and listeners of RoundBegin
  // find the fighters' ready flags already set.
  PlayerSetReady();
  Events::RoundBegin(0);
}

// Marks both fighters ready once per round. Nothing happens without a player, when the player is
// ready already, when its health is below 1, or when it is dead with no revive pending.
void GameLoop::PlayerSetReady() {
  FighterController* player = Fighter::Player.Get();
  if (!player || player->ready) return;
  const FighterData* data = player->fighterData.Get();
  if (data && data->attributes.healthCurrent < 1.0f) return;
  if (player->isDead && !Fighter::IsResurrectionEnabled) return;
  player->ready = true;
  if (FighterController* opponent = Fighter::Opponent.Get()) opponent->ready = true;
  Events::PlayerReady(0);
  if (Fighter::IsResurrectionEnabled) {
    // Cleared between the two events: listeners of PlayerReady still see the revive as pending,
    // those of PlayerResurrectionCompleted see it as done. If it stayed set, later resets would
    // keep the old opponent and report no level start.
    Fighter::IsResurrectionEnabled = false;
    Events::PlayerResurrectionCompleted(0);
  }
  SetCam();
}

void GameLoop::OnUpdate() {
  FighterController* player = Fighter::Player.Get();
  FighterController* opponent = Fighter::Opponent.Get();
  // Recovery needs both fighters; while one is missing, the other regains nothing and its idle is
  // not blended.
  if (!player || !opponent) return;
  // Scaled time: slow motion slows the recovery too.
  const float dt = world().time().deltaTime;
  // An injured fighter regains nothing, but its idle is still blended below.
  if (!player->isInjured)
    player->moveCondition += dt * (player->isAttackDoubled ? kPlayerBoostedRecovery : kPlayerRecovery);
  if (!opponent->isInjured)
    opponent->moveCondition += dt * (GameSettings.EvenEasier ? kOpponentEasierRecovery : kOpponentRecovery);
  player->moveCondition = std::min(player->moveCondition, 1.0f);
  opponent->moveCondition = std::min(opponent->moveCondition, 1.0f);
  // Blended after the recovery, so a lock ends in the same frame in which the condition reaches
  // 0.9.
  BlendIdle(*player, dt);
  BlendIdle(*opponent, dt);
}

void GameLoop::SetShakeTrigger(engine::CameraRig* cam, const char* trigger) {
  if (engine::Animator* a = AnimatorOf(cam)) a->SetTrigger(trigger);
}

void GameLoop::CameraShake(int hitStep) {
  // Shakes on a draw of 1 only, so some hits leave the camera still.
  if (world().random().Range(0, 2) != 1) return;
  // Step 0 is light and step 1 medium; every other value, negative ones included, is heavy.
  const char* trigger = hitStep == 0 ? "ShakeLight" : hitStep == 1 ? "ShakeMedium" : "ShakeHeavy";
  // Both cameras get the trigger, so the shake shows whichever of them is live.
  SetShakeTrigger(playerCam.Get(), trigger);
  SetShakeTrigger(deadCam.Get(), trigger);
}

void GameLoop::EffectShake(int) { StartRoutine(EffectShakeRoutine()); }

// Waits 0.035 seconds after the boost is used, then shakes the fight camera alone.
engine::Routine GameLoop::EffectShakeRoutine() {
  co_await engine::WaitSeconds{0.035f};
  SetShakeTrigger(playerCam.Get(), "ShakeLight");
}

void GameLoop::TurnDeadCamOnto(FighterController& fighter) {
  engine::CameraRig* cam = deadCam.Get();
  if (!cam) return;
  // The highest int value, so no other camera's priority can exceed it. It holds until SetCam puts
  // it back to 0.
  cam->priority = kLivePriority;
  cam->SetFollow(&fighter.transform());
  engine::Transform& t = cam->transform();
  const engine::Vec3 e = t.EulerAngles();
  // Pitch and yaw are fixed for the knock-out view; the camera's own roll is kept.
  t.SetEulerAngles({15.0f, 155.0f, e.z});
  cam->cameraDistance = 5.0f;
  cam->screenX = 0.45f;
  cam->screenY = 0.78f;
}

void GameLoop::PlayerLostDeadCam(int) {
  if (FighterController* player = Fighter::Player.Get()) TurnDeadCamOnto(*player);
}

void GameLoop::OpponentLostDeadCam(int) {
  // IsBonus is renewed by LevelSelector::SetOpponent on a round reset. On other levels a win
  // leaves the cameras as they are.
  if (!LevelSelector::IsBonus) return;
  // Follows the winning player, not the beaten opponent.
  if (FighterController* player = Fighter::Player.Get()) TurnDeadCamOnto(*player);
}

void GameLoop::PlayerTurn(int) {
  // Swallows the first call after a reset, for which RoundReset has already started a routine;
  // later calls start their own with a longer delay of 0.4 seconds.
  if (roundResetPlayerReadyInvoke) {
    roundResetPlayerReadyInvoke = false;
    return;
  }
  StartRoutine(ReadyRoutine(0.4f));
}

void GameLoop::SetCam() {
  if (deadCam) deadCam->priority = 0;
}

namespace {
// The strings are the names by which scene data and animation calls reach these members, so
// renaming one here breaks whatever refers to it.
const engine::Registration<GameLoop> kGameLoop("GameLoop", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("playerCam", &GameLoop::playerCam);
  t.Field("deadCam", &GameLoop::deadCam);
  t.Field("entryAnim", &GameLoop::entryAnim);
  t.Operation("RoundBegin", &GameLoop::RoundBegin);
  t.Operation("RoundReset", &GameLoop::RoundReset);
  t.Operation("CameraShake", &GameLoop::CameraShake);
  t.Operation("EffectShake", &GameLoop::EffectShake);
  t.Operation("PlayerLostDeadCam", &GameLoop::PlayerLostDeadCam);
  t.Operation("OpponentLostDeadCam", &GameLoop::OpponentLostDeadCam);
  t.Operation("PlayerTurn", &GameLoop::PlayerTurn);
  t.Operation("SetCam", &GameLoop::SetCam);
  t.Operation("PlayerSetReady", &GameLoop::PlayerSetReady);
});
}  // namespace

}  // namespace game
