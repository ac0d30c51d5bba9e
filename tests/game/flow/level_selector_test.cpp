// Level sequencing and opponent placement in the real start-up scene and arenas: the stage and
// the boss of a level, the waiting figure that becomes the opponent, a reset that stays in its
// arena, a missing opponent, a reload of the start-up scene; and the placement rules on a bare
// fixture (slots, the figure that comes closer after a win).
#include "game/flow/level_selector.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/animation/animator.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/recording_device.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/store/store.h"
#include "engine/ui/image.h"
#include "game/combat/combat_fixture.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/flow/game_loop.h"
#include "game/flow/opponent_placer.h"
#include "game/game.h"
#include "platform/headless/headless_clock.h"
#include "support/temp_dir.h"

namespace game {
namespace {

class Levels : public ::testing::Test {
 protected:
  void SetUp() override { ResetStaticState(); }
  void TearDown() override {
    world.reset();
    ResetStaticState();
  }
  void Start(int level, std::vector<std::string> settings = {}) {
    world.reset();
    ResetStaticState();
    store.SetInt("ProgressLevel", level);
    world = std::make_unique<engine::World>(engine::WorldOptions{"", 7});
    StartOptions options;
    options.store = &store;
    options.saveFolder = dir.Path();
    options.settings = std::move(settings);
    ASSERT_TRUE(game::Start(*world, options));
    Frames(3);
  }
  void Frames(int n) { clock.Run(*world, n); }
  std::string Scene() { return world->ActiveScene().Name(); }
  std::string OpponentName() { return Fighter::Opponent ? Fighter::Opponent->gameObject().Name() : ""; }

  testsupport::TempDir dir;
  engine::MemoryStore store;
  std::unique_ptr<engine::World> world;
  platform::headless::HeadlessClock clock;
};

TEST_F(Levels, EachLevelPlaysItsStagesArenaAgainstItsOpponentAndEveryFourthIsABossLevel) {
  struct Case {
    int level;
    const char* scene;
    const char* opponent;
    bool boss;
  } cases[] = {{1, "Ring", "o1", false}, {4, "Ring", "o4", true},       {5, "Space", "o5", false},
               {8, "Space", "o8", true}, {28, "Worksite", "o28", true}, {29, "Ring", "o1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Start(c.level);
    EXPECT_EQ(Scene(), c.scene);
    ASSERT_TRUE(Fighter::Opponent);
    EXPECT_EQ(OpponentName(), c.opponent);
    EXPECT_EQ(Fighter::Opponent->isBoss, c.boss);
    EXPECT_EQ(LevelSelector::IsBonus, c.boss);
    // Both fighters belong to the persisting selector and outlive the arena.
    EXPECT_EQ(Fighter::Player->transform().Parent(), &LevelSelector::LevelStaticParent->transform());
    EXPECT_EQ(Fighter::Opponent->transform().Parent(), &LevelSelector::LevelStaticParent->transform());
  }
}

TEST_F(Levels, TheWaitingFigureOfTheLevelBecomesTheOpponentAndWalksToItsStand) {
  Start(2);
  EXPECT_EQ(OpponentName(), "Waiting1");
  EXPECT_EQ(OpponentPlacer::WaitingOpponentList.count(1), 0u) << "its slot is free";
  EXPECT_EQ(OpponentPlacer::WaitingOpponentList.count(2), 1u) << "the next one still strolls";
  ASSERT_TRUE(Fighter::Opponent->gameObject().GetComponent<OpponentPlacer>());
  // The figure strolling behind the ring animates as background does; the one called in, as a fighter.
  const engine::Animator* strolling = OpponentPlacer::WaitingOpponentList[2].Get()->GetComponent<engine::Animator>();
  ASSERT_TRUE(strolling);
  EXPECT_EQ(strolling->frameInterval, 2);
  // Outside the ropes it touches nothing and is out of the simulation; the opponent is back in it.
  EXPECT_FALSE(strolling->GetComponent<engine::Rigidbody>()->IsActiveAndEnabled());
  EXPECT_FALSE(strolling->GetComponent<engine::Collider>()->IsActiveAndEnabled());
  EXPECT_TRUE(Fighter::Opponent->GetComponent<engine::Rigidbody>()->IsActiveAndEnabled());
  EXPECT_TRUE(Fighter::Opponent->GetComponent<engine::Collider>()->IsActiveAndEnabled());
  ASSERT_TRUE(Fighter::Opponent->gameObject().GetComponent<engine::Animator>());
  EXPECT_EQ(Fighter::Opponent->gameObject().GetComponent<engine::Animator>()->frameInterval, 1);
  Frames(60 * 4);
  EXPECT_FALSE(Fighter::Opponent->gameObject().GetComponent<OpponentPlacer>()) << "its walk is done";
  const engine::Vec3 p = Fighter::Player->transform().Position();
  const engine::Vec3 o = Fighter::Opponent->transform().Position();
  EXPECT_NEAR(glm::distance(p, o), 1.25f, 0.35f);
  EXPECT_GT(glm::dot(Fighter::Opponent->transform().Forward(), p - o), 0.0f) << "facing the player";
}

TEST_F(Levels, AResetInTheStagesOwnArenaLoadsNothingAndAStageChangeShowsTheNextPictures) {
  Start(3);
  LevelSelector* selector = LevelSelector::Instance.Get();
  ASSERT_TRUE(selector);
  engine::Image& current = world->CreateObject("Current").AddComponent<engine::Image>();
  engine::Image& next = world->CreateObject("Next").AddComponent<engine::Image>();
  current.sprite = next.sprite = "untouched";
  selector->currentSceneImgHolder = {&current};
  selector->nextSceneImgHolder = {&next};
  GameLoop::ResetRound(false);
  EXPECT_FALSE(world->SceneLoadPending());
  EXPECT_EQ(current.sprite, "untouched");

  store.SetInt("ProgressLevel", 7);
  GameLoop::ResetRound(false);
  EXPECT_TRUE(world->SceneLoadPending());
  EXPECT_EQ(current.sprite, "stages/Space");
  EXPECT_EQ(next.sprite, "stages/Delivery");
  Frames(2);
  EXPECT_EQ(Scene(), "Space");
}

TEST_F(Levels, AMissingOpponentIsLoggedAndTheRoundGoesOnWithoutANewOne) {
  Start(1);
  LevelSelector::Instance->oppponentOrder = {99};
  engine::LogCapture log;
  const FighterController* before = Fighter::Opponent.Get();
  store.SetInt("ProgressLevel", 4);  // the bonus level's opponent waits nowhere
  GameLoop::ResetRound(false);
  EXPECT_TRUE(log.Contains("Load failed: OpponentPrefab/o99")) << log.All();
  EXPECT_EQ(Fighter::Opponent.Get(), before);
}

TEST_F(Levels, ReloadingTheStartUpSceneStartsAfreshFromTheStoredLevel) {
  Start(5);
  ASSERT_EQ(Scene(), "Space");
  const FighterController* oldPlayer = Fighter::Player.Get();
  world->LoadScene("Loader");
  Frames(4);
  EXPECT_EQ(Scene(), "Space");
  std::vector<LevelSelector*> selectors;
  world->FindObjectsOfType(selectors, true);
  EXPECT_EQ(selectors.size(), 1u);
  std::vector<FighterController*> fighters;
  world->FindObjectsOfType(fighters, true);
  EXPECT_EQ(fighters.size(), 2u) << "one player, one opponent";
  ASSERT_TRUE(Fighter::Player);
  EXPECT_NE(Fighter::Player.Get(), oldPlayer);
  int canvases = 0;
  for (const auto& o : world->Objects())
    if (o && o->Name() == "Canvas") ++canvases;
  EXPECT_EQ(canvases, 1);
}

// The stage's music; the shared voices: the fight call a moment after the round begins once the player is ready, the
// finishing call in the frame of FinishHim, the heartbeat from the fight's edge to the round's end;
// with the new sound effects off only the fight call and the heartbeat remain.
TEST_F(Levels, TheSharedVoicesAndTheHeartbeatFollowTheRound) {
  for (const bool newSounds : {true, false}) {
    SCOPED_TRACE(newSounds);
    Start(1, {newSounds ? "EnableNewSoundEffects=1" : "EnableNewSoundEffects=0"});
    engine::RecordingAudioDevice& device = *world->GetSystem<engine::AudioSystem>().Recorder();
    bool music = false;  // the stage's loop, on the music mixer (so the music option switches it)
    for (const engine::PlayRecord& r : device.Records())
      if (r.clip == "music/ring.wav" && r.loop && r.source == "Music") music = true;
    EXPECT_TRUE(music);
    device.ClearRecords();
    auto played = [&](const std::string& clip) {
      int n = 0;
      for (const engine::PlayRecord& r : device.Records())
        if (r.clip == clip && r.kind != engine::VoiceEvent::Kind::Stop) ++n;
      return n;
    };
    world->FindObjectOfType<GameLoop>()->RoundBegin(0);
    Frames(3);
    EXPECT_EQ(played("sounds/voice_fight.wav"), 0) << "not at once";
    Frames(15);
    EXPECT_EQ(played("sounds/voice_fight.wav"), 1);
    Events::FinishHim(0);
    EXPECT_EQ(played("sounds/voice_finish_him.wav"), newSounds ? 1 : 0) << "in the same frame";
    Frames(1);
    EXPECT_EQ(played("sounds/heartbeat_loop.wav"), 1);
    Events::RoundEnd(0);
    Frames(1);
    bool stopped = false;
    for (const engine::PlayRecord& r : device.Records())
      if (r.clip == "sounds/heartbeat_loop.wav" && r.kind == engine::VoiceEvent::Kind::Stop) stopped = true;
    EXPECT_TRUE(stopped);
  }
}

// The placement rules on a bare fixture: no arena, a player at the origin facing +z.
class Placement : public testing::CombatTest {
 protected:
  void SetUp() override {
    OpponentPlacer::WaitingOpponentList.clear();
    player = &AddFighter("Player", testing::Role::Player);
  }
  void TearDown() override { OpponentPlacer::WaitingOpponentList.clear(); }
  OpponentPlacer& Figure(const std::string& name, int slot, const engine::Vec3& at) {
    engine::GameObject& o = world.CreateObject(name);
    o.SetActive(false);
    o.transform().SetPosition(at);
    OpponentPlacer& p = o.AddComponent<OpponentPlacer>();
    p.overrideIndex = slot;
    o.SetActive(true);
    return p;
  }
  FighterController* player = nullptr;
};

TEST_F(Placement, TheFirstFigureOwnsItsSlotAndEitherLeavingFreesIt) {
  OpponentPlacer& first = Figure("A", 1, {0, 0, 5});
  Figure("B", 1, {1, 0, 5});
  EXPECT_EQ(OpponentPlacer::WaitingOpponentList.at(1).Get(), &first);
  OpponentPlacer* second = world.Find("B")->GetComponent<OpponentPlacer>();
  second->gameObject().SetActive(false);
  EXPECT_EQ(OpponentPlacer::WaitingOpponentList.count(1), 0u);
}

TEST_F(Placement, AfterAWinTheNextLevelsFigureComesToWatchFromItsOwnSide) {
  Attributes::SetProgressLevel(2);  // the won level has been counted: slot 1 comes
  OpponentPlacer& right = Figure("Right", 1, {4, 0, 6});
  OpponentPlacer& other = Figure("Other", 2, {-4, 0, 6});
  const engine::Vec3 otherAt = other.transform().Position();
  right.GetCloser(0);
  other.GetCloser(0);
  Frames(60 * 3);
  const engine::Vec3 to = right.transform().Position();
  EXPECT_NEAR(to.x, 3.0f, 0.05f) << "it keeps to its own side of the player";
  EXPECT_NEAR(to.z, 3.5f, 0.05f);
  EXPECT_EQ(other.transform().Position(), otherAt) << "not its level";
  EXPECT_TRUE(right.path.empty());
}

// Where the player faces the figure (its way to the player runs against the player's forward), it
// moves only when that brings it nearer.
TEST_F(Placement, AFigureAheadOfThePlayerStaysWhenItsTargetIsFartherAway) {
  Attributes::SetProgressLevel(1);
  OpponentPlacer& behind = Figure("Near", 0, {0.5f, 0, 2});
  const engine::Vec3 at = behind.transform().Position();
  behind.GetCloser(0);
  Frames(60 * 3);
  EXPECT_EQ(behind.transform().Position(), at);
}

}  // namespace
}  // namespace game
