// The round loop: the order of a round's events, beginning (and not beginning) a round, revival,
// condition recovery and the tired idle, the camera shakes and the knock-out camera.
#include "game/flow/game_loop.h"

#include <set>

#include "engine/animation/animator.h"
#include "engine/animation/clip_player.h"
#include "engine/audio/audio_system.h"
#include "engine/camera_rig/camera_rig.h"
#include "engine/core/log.h"
#include "game/combat/combat_fixture.h"
#include "game/combat/fighter_data.h"
#include "game/core/game_settings.h"
#include "game/core/time_control.h"
#include "game/flow/level_selector.h"

namespace game {
namespace {

using testing::CombatTest;
using testing::Role;

// Runs the round loop in a small fight with two fighters, a time controller and two camera rigs,
// and watches it from outside: through the event log, the fighters' condition and idle blend, and
// the priority and shake state of the cameras. A round is reset on the loop's first frame and
// begun by a touch end, so tests of a running fight advance two frames and raise TouchEnd before
// they measure. Timings are counted in frames of 1/60 s. The loop's flags are static and outlive a
// test, so TearDown puts them back.
class GameLoopTest : public CombatTest {
 protected:
  void SetUp() override {
    AddPath();
    world.CreateObject("TimeController").AddComponent<TimeController>();
    player = &AddFighter("Player", Role::Player);
    opponent = &AddFighter("Opponent", Role::Opponent);
    playerCam = &MakeCam("FightCam", 10);
    deadCam = &MakeCam("DeadCam", 0);
    engine::GameObject& o = world.CreateObject("GameLoop");
    // Kept inactive until both cameras are assigned, so that the loop never becomes active with
    // those fields empty.
    o.SetActive(false);
    loop = &o.AddComponent<GameLoop>();
    loop->playerCam = playerCam;
    loop->deadCam = deadCam;
    o.SetActive(true);
  }
  void TearDown() override {
    LevelSelector::IsBonus = false;
    GameLoop::ResetStatics();
  }

  // The controller and the priority are set while the object is inactive, so the animator and the
  // rig first wake with their final values.
  engine::CameraRig& MakeCam(const char* name, int priority) {
    engine::GameObject& o = world.CreateObject(name);
    o.SetActive(false);
    o.AddComponent<engine::Animator>().controller = "CameraShake";
    auto& rig = o.AddComponent<engine::CameraRig>();
    rig.priority = priority;
    o.SetActive(true);
    return rig;
  }
  // Keeps just the round's own events, so that blows, touches and other logged events don't
  // disturb the comparisons of order.
  std::vector<std::string> Round() {
    return log.Only({"RoundRestart", "RoundReset", "PlayerReady", "RoundBegin", "PlayerResurrectionCompleted"});
  }
  // Returns a reference into the fighter's live attributes, so assigning to it changes the health
  // the loop looks at.
  float& Health(FighterController& f) { return f.GetComponent<FighterData>()->attributes.healthCurrent; }

  GameLoop* loop = nullptr;
  engine::CameraRig* playerCam = nullptr;
  engine::CameraRig* deadCam = nullptr;
};

TEST_F(GameLoopTest, ARoundResetsOnTheFirstFrameAndBeginsOnTheFirstTouchEnd) {
  Frames(2);
  EXPECT_EQ(Round(), (std::vector<std::string>{"RoundReset:1"}));
  EXPECT_FALSE(GameLoop::IsGameStarted);
  EXPECT_FALSE(player->ready);
  // Slowed on purpose, so that the check for 1 after the touch proves the begin restores normal
  // speed.
  world.time().timeScale = 0.3f;

  Events::TouchEnd(0);
  EXPECT_TRUE(GameLoop::IsGameStarted);
  EXPECT_TRUE(player->ready);
  EXPECT_TRUE(opponent->ready);
  EXPECT_FLOAT_EQ(world.time().timeScale, 1.0f);
  EXPECT_EQ(Round(), (std::vector<std::string>{"RoundReset:1", "PlayerReady:0", "RoundBegin:0"}));

  Events::TouchEnd(0);  // a running round ignores further touch ends
  EXPECT_EQ(log.Count("RoundBegin"), 1);

  // Empties the log, so that the list below holds the restart's events alone: RoundRestart has to
  // come before RoundReset.
  log.Take();
  GameLoop::ResetRound(true);
  EXPECT_EQ(Round(), (std::vector<std::string>{"RoundRestart:1", "RoundReset:1"}));
  EXPECT_FALSE(GameLoop::IsGameStarted);
}

TEST_F(GameLoopTest, ABeatenPlayerBeginsNothingButTheRoundAndARevivalCompletesOnBegin) {
  Frames(2);
  // Half a point of health already counts as beaten: the round still starts and raises RoundBegin,
  // but PlayerReady is left out and the fighter stays unready.
  Health(*player) = 0.5f;
  Events::TouchEnd(0);
  EXPECT_TRUE(GameLoop::IsGameStarted);
  EXPECT_EQ(Round(), (std::vector<std::string>{"RoundReset:1", "RoundBegin:0"}));
  EXPECT_FALSE(player->ready);

  log.Take();
  Health(*player) = 60.0f;
  // The flag has to survive the reset, because it is the begin that raises
  // PlayerResurrectionCompleted, clears the flag and drops the knock-out camera to 0.
  Fighter::IsResurrectionEnabled = true;
  GameLoop::ResetRound(false);
  deadCam->priority = GameLoop::kLivePriority;
  Events::TouchEnd(0);
  EXPECT_EQ(Round(), (std::vector<std::string>{"RoundReset:1", "PlayerReady:0", "PlayerResurrectionCompleted:0",
                                               "RoundBegin:0"}));
  EXPECT_FALSE(Fighter::IsResurrectionEnabled);
  EXPECT_EQ(deadCam->priority, 0);
}

TEST_F(GameLoopTest, ConditionRecoversInScaledTime) {
  Frames(2);
  Events::TouchEnd(0);
  GameSettings.EvenEasier = true;
  world.time().timeScale = 0.5f;
  player->moveCondition = 0.0f;
  opponent->moveCondition = 0.0f;
  // At half speed 120 frames are one scaled second, so the player gains 0.5 and the opponent, on
  // the easier setting, 0.25.
  Frames(120);  // two real seconds
  EXPECT_NEAR(player->moveCondition, 0.5f, 0.01f);
  EXPECT_NEAR(opponent->moveCondition, 0.25f, 0.01f);
  // 238 frames in all give 238 / 60 x 0.5 x 0.5 = 0.992, just short of full; three more would give
  // 1.004, which is held at 1.
  Frames(118);
  EXPECT_LT(player->moveCondition, 1.0f);
  Frames(3);
  EXPECT_FLOAT_EQ(player->moveCondition, 1.0f) << "0 to 1 in four real seconds at half speed";

  player->isInjured = true;
  player->moveCondition = 0.2f;
  Frames(30);
  EXPECT_FLOAT_EQ(player->moveCondition, 0.2f) << "an injured fighter does not recover";
}

TEST_F(GameLoopTest, ATiredFighterIdlesTiredUntilItsConditionIsBackAtNineTenths) {
  Frames(2);
  Events::TouchEnd(0);
  engine::Animator& a = *player->animator;
  player->attackLock = true;
  // The frame's recovery of 0.5 / 60 brings it to 0.89, still under the 0.9 threshold, so the
  // tired idle and the attack lock both stay.
  player->moveCondition = 0.89f - 0.5f / 60.0f;  // one frame of recovery short of 0.89
  Frames(1);
  EXPECT_FLOAT_EQ(a.GetFloat("IdleRate"), 0.0f);
  EXPECT_TRUE(player->attackLock);

  player->moveCondition = 0.9f;
  Frames(1);
  EXPECT_FALSE(player->attackLock);
  const float first = a.GetFloat("IdleRate");
  // Starting from 0, one frame moves the blend by 8 / 60 = 0.133, so it eases in and does not jump
  // to the normal idle.
  EXPECT_NEAR(first, 8.0f / 60.0f, 1e-4f) << "a step of frame time x 8 towards 1";
  Frames(60);
  EXPECT_NEAR(a.GetFloat("IdleRate"), 1.0f, 0.01f);

  player->isDefencing = true;  // guarding: towards 2, twice as fast
  Frames(60);
  EXPECT_NEAR(a.GetFloat("IdleRate"), 2.0f, 0.01f);
}

TEST_F(GameLoopTest, BlowsShakeBothCamerasHalfTheTimeByTheirStep) {
  engine::LogCapture capture;
  Frames(2);
  ASSERT_FALSE(capture.Contains("refused")) << capture.All();
  ASSERT_TRUE(playerCam->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Rest"));
  // Watch the shake states begin on both cameras' machines.
  int shakes = 0, raises = 0;
  std::set<std::string> seen;
  // 120 blows in all. The choice to shake is random, so the count is only held between 30 and 90,
  // wide bounds around the expected 60.
  for (int step : {0, 1, 2}) {
    for (int i = 0; i < 40; ++i) {
      ++raises;
      Events::PlayerHit(step);
      Frames(1);
      const auto a = playerCam->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0);
      const auto b = deadCam->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0);
      if (a.name == "Rest") continue;
      EXPECT_EQ(a.name, b.name);
      // Counts a shake only if it has just begun, so one left over from an earlier blow would not
      // be taken for a new one.
      if (a.normalizedTime < 0.2f) ++shakes;
      // Step and state are joined into one key, so a wrong pairing such as 0ShakeHeavy would show
      // up as an extra entry in the set.
      seen.insert(std::to_string(step) + std::string(a.name));
      // Half a second, longer than the 0.35 s heavy shake, so the next blow finds both machines at
      // rest.
      Frames(30);  // back to rest
    }
  }
  EXPECT_EQ(seen, (std::set<std::string>{"0ShakeLight", "1ShakeMedium", "2ShakeHeavy"}));
  EXPECT_GT(shakes, raises / 4);
  EXPECT_LT(shakes, raises * 3 / 4);
}

TEST_F(GameLoopTest, TheKnockOutCameraTakesOverWhenThePlayerLosesAndInABonusLevelWhenItWins) {
  Frames(2);
  Events::OpponentLost(1);
  EXPECT_EQ(deadCam->priority, 0) << "a normal level keeps the fight camera";

  LevelSelector::IsBonus = true;
  Events::OpponentLost(4);
  EXPECT_EQ(deadCam->priority, GameLoop::kLivePriority);
  EXPECT_EQ(deadCam->follow.Get(), &player->gameObject());

  LevelSelector::IsBonus = false;
  deadCam->priority = 0;
  // The roll of 7 is there to show that the knock-out view sets pitch and yaw but leaves roll
  // alone.
  deadCam->transform().SetEulerAngles({0.0f, 0.0f, 7.0f});
  Events::PlayerLost(1);
  EXPECT_EQ(deadCam->priority, GameLoop::kLivePriority);
  const engine::Vec3 e = deadCam->transform().EulerAngles();
  EXPECT_NEAR(e.x, 15.0f, 1e-3f);
  EXPECT_NEAR(e.y, 155.0f, 1e-3f);
  EXPECT_NEAR(e.z, 7.0f, 1e-3f);
  EXPECT_FLOAT_EQ(deadCam->cameraDistance, 5.0f);
  EXPECT_FLOAT_EQ(deadCam->screenX, 0.45f);
  EXPECT_FLOAT_EQ(deadCam->screenY, 0.78f);

  GameLoop::ResetRound(false);
  Frames(8);  // the ready routine gives the view back
  EXPECT_EQ(deadCam->priority, 0);
}

TEST_F(GameLoopTest, TheEntryAnimationPlaysOnlyWhenAskedForAndHoldsTheFightCameraBack) {
  for (bool useEntry : {false, true}) {
    GameSettings.UseEntryAnim = useEntry;
    engine::GameObject& entry = world.CreateObject("Entry");
    entry.SetActive(false);
    entry.AddComponent<engine::ClipPlayer>().clip = "Camera/ShakeHeavy";  // 0.35 s
    engine::GameObject& o = world.CreateObject("Loop2");
    o.SetActive(false);
    auto& second = o.AddComponent<GameLoop>();
    second.deadCam = deadCam;
    // Assigned before activation, since it is on activation that the loop shows or hides the entry
    // according to the setting.
    second.entryAnim = entry.GetComponent<engine::ClipPlayer>();
    o.SetActive(true);
    EXPECT_EQ(entry.ActiveSelf(), useEntry);
    // Both loops share deadCam, so the first one could otherwise lower its priority and spoil the
    // measurement.
    loop->gameObject().SetActive(false);  // only the second loop plays

    deadCam->priority = GameLoop::kLivePriority;
    // 0.2 s falls between the routine's 0.1 s and the clip's 0.35 s: without the entry the view is
    // already back, with it the camera is still held. The 20 frames after that reach 0.53 s, past
    // both.
    Frames(12);  // past the ready routine's 0.1 s
    EXPECT_EQ(deadCam->priority, useEntry ? GameLoop::kLivePriority : 0);
    Frames(20);  // past the clip's end
    EXPECT_EQ(deadCam->priority, 0);

    if (useEntry) {
      Events::TouchEnd(0);
      EXPECT_FALSE(entry.ActiveSelf()) << "the round's begin puts the entry away";
    }
    world.Destroy(o);
    world.Destroy(entry);
    loop->gameObject().SetActive(true);
    Frames(1);
  }
}

// The recovery rates per scaled second, by who recovers and how: the player 0.5 (0.6 while its attack
// boost runs), the opponent 0.25 with the easier setting and 0.4 without.
TEST_F(GameLoopTest, EachFighterRecoversAtItsOwnRate) {
  Frames(2);
  Events::TouchEnd(0);
  struct Case {
    bool boosted;
    bool evenEasier;
    float player, opponent;
  };
  for (const Case c : {Case{false, true, 0.5f, 0.25f}, Case{true, true, 0.6f, 0.25f}, Case{false, false, 0.5f, 0.4f},
                       Case{true, false, 0.6f, 0.4f}}) {
    SCOPED_TRACE(::testing::Message() << "boosted " << c.boosted << ", easier " << c.evenEasier);
    GameSettings.EvenEasier = c.evenEasier;
    player->isAttackDoubled = c.boosted;
    player->moveCondition = 0.0f;
    opponent->moveCondition = 0.0f;
    // From zero, at normal speed, one second of recovery equals the rate itself. The boost belongs
    // to the player, so the opponent's figure must not change with it.
    Frames(60);  // one second
    EXPECT_NEAR(player->moveCondition, c.player, 1e-3f);
    EXPECT_NEAR(opponent->moveCondition, c.opponent, 1e-3f);
  }
}

// Under an automatic guard the idle blends towards the guard idle (2) at frame time x 16, guarding
// by hand or not.
TEST_F(GameLoopTest, UnderTheAutomaticGuardTheIdleBlendsToTheGuardIdle) {
  GameSettings.FightPlayType = PlayType::ButtonsWithAutoGuard;
  Frames(2);
  Events::TouchEnd(0);
  engine::Animator& a = *opponent->animator;
  opponent->isDefencing = false;
  a.SetFloat("IdleRate", 1.0f);
  Frames(1);
  // The distance from 1 to 2 is 1, so one frame adds 16 / 60 = 0.267 and gives 1.267.
  EXPECT_NEAR(a.GetFloat("IdleRate"), 1.0f + 16.0f / 60.0f, 1e-4f);
  Frames(30);
  EXPECT_NEAR(a.GetFloat("IdleRate"), 2.0f, 1e-3f);
}

// The round's begin brings the sound back (the listener at full volume); a power boost shakes the
// fight camera lightly 0.035 s later, and only the fight camera.
TEST_F(GameLoopTest, TheBeginRestoresTheSoundAndABoostShakesTheFightCameraLate) {
  Frames(2);
  engine::AudioListener::SetVolume(0.2f);
  Events::TouchEnd(0);
  EXPECT_FLOAT_EQ(engine::AudioListener::Volume(), 1.0f);

  auto state = [](engine::CameraRig* cam) {
    return std::string(cam->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).name);
  };
  loop->EffectShake(1);  // what PowerBoostUse calls (without the boost's own freeze)
  Frames(2);             // 0.033 s
  EXPECT_EQ(state(playerCam), "Rest") << "not yet";
  // Four frames make 0.067 s, past the 0.035 s delay. Unlike a blow's shake, this one must leave
  // deadCam at rest.
  Frames(2);
  EXPECT_EQ(state(playerCam), "ShakeLight");
  EXPECT_EQ(state(deadCam), "Rest");
}

// The ready routine gives the view back to the fight camera 0.1 s after a reset, and not while the
// opponent taunts or the player is still hurt.
TEST_F(GameLoopTest, TheReadyRoutineWaitsATenthAndForTheFightersToSettle) {
  // Ten frames also outlast that reset's own 0.1 s wait, so its routine can't lower the priority
  // set in the first case.
  Frames(10);  // the first frame's reset is done
  struct Case {
    bool provoking, injured;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(::testing::Message() << "provoking " << c.provoking << ", injured " << c.injured);
    deadCam->priority = GameLoop::kLivePriority;
    opponent->isProvoking = c.provoking;
    player->isInjured = c.injured;
    GameLoop::ResetRound(false);
    Frames(5);  // 0.083 s
    EXPECT_EQ(deadCam->priority, GameLoop::kLivePriority);
    Frames(3);  // 0.133 s
    EXPECT_EQ(deadCam->priority, (c.provoking || c.injured) ? GameLoop::kLivePriority : 0);
    opponent->isProvoking = false;
    player->isInjured = false;
    // With the flags cleared the view comes back without another reset, so the routine was still
    // waiting and had not given up.
    Frames(2);
    EXPECT_EQ(deadCam->priority, 0);
  }
}

}  // namespace
}  // namespace game
