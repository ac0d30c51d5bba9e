// The tunables record: its filling with the A/B groups, the auto-guard rule, the frame-rate cap, and
// the start-up filling it before the first scene's components exist.
#include "game/core/game_settings.h"

#include <gtest/gtest.h>

#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/store/store.h"
#include "engine/tween/tweens.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/core/player_prefs.h"
#include "game/feedback/combo_count_ui.h"
#include "game/feedback/tired_text_event.h"
#include "game/flow/level_selector.h"
#include "game/game.h"
#include "game/services/offline_publisher.h"
#include "game/ui/key_shortcut.h"

namespace game {

// Reads the control scheme when created, like any component of a first scene may.
struct SettingsProbe : engine::Component {
  // Starts at PlayType(0), which is none of the schemes, so a value left at 0 shows that the
  // component was created before the settings were filled. It is static because the tests let a
  // scene create the probe and never hold the object themselves.
  static inline PlayType seen = PlayType(0);
  void OnCreate() override { seen = GameSettings.FightPlayType; }
};

namespace {

// The start-up tests get the probe through a scene and never call AddComponent for it, so the type
// has to be registered by name before they run. It has no fields to load, hence the empty
// callback.
const engine::Registration<SettingsProbe> kProbe("SettingsProbe", [](auto&) {});

class GameSettingsTest : public ::testing::Test {
 protected:
  // The settings are one global record, so each test of this fixture begins from zero whatever the
  // test before it stored.
  void SetUp() override { ResetGameSettings(); }
  void TearDown() override {
    ResetGameSettings();
    // The publisher and the device are global too and would otherwise carry over into the next
    // test.
    SetPublisher(nullptr);
    engine::SetDevice(nullptr);
  }
  // Forces the A/B groups through "name=group" strings: UseGroups(1, 0) yields
  // "adaptive_difficulty=1" and "use_minions=0". Call it before FillGameSettings, which is where
  // the groups are turned into settings.
  static void UseGroups(int adaptive, int minions) {
    OfflinePublisherOptions o;
    o.abOverrides = {"adaptive_difficulty=" + std::to_string(adaptive), "use_minions=" + std::to_string(minions)};
    SetPublisher(std::make_unique<OfflinePublisher>(o));
  }
};

// An unfilled record holds PlayType(0), and the auto-guard rule has to answer false for it instead
// of treating it as a scheme.
TEST_F(GameSettingsTest, EverythingIsZeroUntilFilled) {
  EXPECT_EQ(GameSettings.FightPlayType, PlayType(0));
  EXPECT_EQ(GameSettings.AdBegin, 0);
  EXPECT_FALSE(GameSettings.FinishHimBeforeDie);
  EXPECT_FALSE(IsAutoGuardActive());
}

TEST_F(GameSettingsTest, TheFillingStoresTheTableAndTheControlGroupsLeaveTheVariantsOff) {
  // Group 2 leaves both variants off, so SetEasierOnLost and UseMinions are expected false below;
  // the other values do not depend on the groups.
  UseGroups(2, 2);
  FillGameSettings();
  const GameSetting& s = GameSettings;
  EXPECT_EQ(s.AdInterval, 1);
  EXPECT_EQ(s.AdBegin, 5);
  EXPECT_FLOAT_EQ(s.HitPowerMultiply, 0.35f);
  EXPECT_FLOAT_EQ(s.OpponentPowerMultiply, 3.1f);
  EXPECT_FALSE(s.UseEntryAnim);
  EXPECT_FALSE(s.ShowUpgradeTutorial);
  EXPECT_FALSE(s.UseFastTurn);
  EXPECT_TRUE(s.CutLastCombo);
  EXPECT_EQ(s.BeginScene, 0);
  EXPECT_EQ(s.BeginOpponent, 0);
  EXPECT_TRUE(s.UseEquipmentChangeInStages);
  EXPECT_FALSE(s.ShowButtonTutorials);
  EXPECT_FALSE(s.ShowAltUI);
  EXPECT_EQ(s.OpponentDifficulty, 1);
  EXPECT_EQ(s.FightPlayType, PlayType::FullButtons);
  EXPECT_FLOAT_EQ(s.FightSpeed, 1.0f);
  EXPECT_FALSE(s.SetEasierOnLost);
  EXPECT_TRUE(s.EvenEasier);
  EXPECT_TRUE(s.EnableNewSoundEffects);
  EXPECT_TRUE(s.FinishHimBeforeDie);
  EXPECT_FALSE(s.UseMinions);
}

TEST_F(GameSettingsTest, GroupOneTurnsEachVariantOnAndOnlyIt) {
  struct Case {
    int adaptive, minions;
    bool easier, useMinions;
  };
  // Only group 1 switches a variant on; 0, 3 and -1 all leave it off. The settings are not reset
  // between cases, so a filling must also clear flags: the third case sets both to true and the
  // fourth expects both false.
  for (const Case c :
       {Case{1, 0, true, false}, Case{0, 1, false, true}, Case{1, 1, true, true}, Case{-1, 3, false, false}}) {
    UseGroups(c.adaptive, c.minions);
    FillGameSettings();
    EXPECT_EQ(GameSettings.SetEasierOnLost, c.easier) << c.adaptive;
    EXPECT_EQ(GameSettings.UseMinions, c.useMinions) << c.minions;
    EXPECT_EQ(GameSettings.AdBegin, 5);
  }
}

TEST_F(GameSettingsTest, AutoGuardBelongsToTheSchemesWithoutAGuardButton) {
  // PlayType(0) is listed to pin down the unfilled state next to the four schemes. The rule reads
  // the setting on each call, so assigning the field is enough and no new filling is needed.
  const std::pair<PlayType, bool> cases[] = {{PlayType::FullButtons, false},
                                             {PlayType::ButtonsWithAutoGuard, true},
                                             {PlayType::SingleAttackAndGuard, false},
                                             {PlayType::NoButtons, true},
                                             {PlayType(0), false}};
  for (const auto& [type, auto_] : cases) {
    GameSettings.FightPlayType = type;
    EXPECT_EQ(IsAutoGuardActive(), auto_) << int(type);
  }
}

TEST_F(GameSettingsTest, TheFrameRateCapFollowsBatteryMemoryAndApiLevel) {
  struct Case {
    const char* what;
    float battery;
    int memoryMB;
    int api;
    int fps;
    int antiAliasing;
  };
  // One limit crossed is enough for 30 fps without anti-aliasing: a known battery level under 0.1,
  // a known memory size under 2048 MB, or an API level under 24. A battery or memory reading of 0
  // means unknown and does not lower the cap, so 0 MB at API 30 still gets 60 fps.
  const Case cases[] = {
      {"1 GB of memory", 0.8f, 1024, 30, 30, 0},
      {"5 % battery", 0.05f, 4096, 30, 30, 0},
      {"battery unknown, 4 GB, API 24", 0.0f, 4096, 24, 60, 4},
      {"API 23", 0.9f, 4096, 23, 30, 0},
      {"battery exactly 0.1 is not low", 0.1f, 2048, 24, 60, 4},
      {"just under 2 GB", 1.0f, 2047, 33, 30, 0},
      {"memory unknown", 0.5f, 0, 30, 60, 4},
  };
  for (const Case& c : cases) {
    auto device = std::make_unique<engine::FixedDeviceInfo>();
    device->batteryLevel = c.battery;
    device->systemMemoryMB = c.memoryMB;
    device->apiLevel = c.api;
    engine::SetDevice(std::move(device));
    // SetFPSCap takes no world, yet its result lands in this one's time, so the world must exist
    // before the call. A new one for each case keeps the previous case's values out.
    engine::World world;
    SetFPSCap();
    EXPECT_EQ(world.time().targetFrameRate, c.fps) << c.what;
    EXPECT_EQ(world.time().antiAliasing, c.antiAliasing) << c.what;
    EXPECT_EQ(GetSDKLevel(), c.api) << c.what;
  }
}

// The cap is set, and the publisher asked whether an interstitial is available, when the level
// selector is created; a later one (a reload of the start-up scene, which starts afresh,
// docs/levels.md) does both again.
TEST_F(GameSettingsTest, TheLevelSelectorSetsTheFrameRateCapAndAsksForAnInterstitial) {
  // API levels 24 and 23 sit on either side of the limit, and the device's other values are left
  // at their defaults.
  for (int api : {24, 23}) {
    auto publisher = std::make_unique<OfflinePublisher>(OfflinePublisherOptions{});
    // Taken before the move. Moving a unique_ptr hands over ownership but leaves the object where
    // it is, so the reference can still read the counters afterwards.
    const OfflinePublisher& asked = *publisher;
    SetPublisher(std::move(publisher));
    auto device = std::make_unique<engine::FixedDeviceInfo>();
    device->apiLevel = api;
    engine::SetDevice(std::move(device));
    // The parent is static and outlives a world, so it is cleared before each world is made and
    // again at the end of the pass.
    LevelSelector::LevelStaticParent = {};
    engine::World world;
    world.CreateObject("LevelSelector").AddComponent<LevelSelector>();
    EXPECT_EQ(world.time().targetFrameRate, api > 23 ? 60 : 30);
    EXPECT_EQ(world.time().antiAliasing, api > 23 ? 4 : 0);
    EXPECT_EQ(asked.DebugState().interstitialQuestions, 1);
    // Overwrites the cap, since otherwise the value set by the first selector would still be there
    // and the second one's work could not be seen.
    world.time().targetFrameRate = -1;
    world.CreateObject("Second").AddComponent<LevelSelector>();
    EXPECT_EQ(world.time().targetFrameRate, api > 23 ? 60 : 30);
    EXPECT_EQ(asked.DebugState().interstitialQuestions, 2);
    LevelSelector::LevelStaticParent = {};
  }
}

TEST_F(GameSettingsTest, TheStartUpFillsTheSettingsBeforeTheFirstSceneIsBuilt) {
  engine::World world(engine::WorldOptions{BRIO_TEST_DATA "/framework"});
  engine::MemoryStore store;
  StartOptions options;
  options.store = &store;
  options.scene = "SettingsProbe";
  options.abOverrides = {"use_minions=1"};
  // An earlier test may have left FullButtons here, which would satisfy the check below without
  // the probe being created.
  SettingsProbe::seen = PlayType(0);
  ASSERT_TRUE(Start(world, options));
  // The probe copied the scheme while being created, so FullButtons proves that the filling came
  // first; the opposite order would have left 0.
  EXPECT_EQ(SettingsProbe::seen, PlayType::FullButtons);
  EXPECT_TRUE(GameSettings.UseMinions);
  EXPECT_NE(world.FindSystem<PublisherPump>(), nullptr);
  // The preferences refer to the local store, so they must let go of it before it goes out of
  // scope.
  SetPlayerPrefs(nullptr);
}

TEST_F(GameSettingsTest, TheFixturesResetPutsTheStaticStateBack) {
  engine::World world(engine::WorldOptions{BRIO_TEST_DATA "/framework"});
  engine::MemoryStore store;
  StartOptions options;
  options.store = &store;
  options.scene = "SettingsProbe";
  ASSERT_TRUE(Start(world, options));
  struct Ear {
    void Hear(int) {}
  } ear;
  // The action points at a local object, so a listener that survived the reset would dangle once
  // the test returns.
  Events::AddEvent(EventName::RoundReset, IntAction::Of<&Ear::Hear>(&ear));
  Attributes::AddCoin(5);
  // What a fight leaves behind: the hit-text counters, the rounds counted towards an interstitial,
  // the keyboard's fingers, the tired text's flight.
  ComboCountUI::uiCount = 4;
  ComboCountUI::guardCount = 3;
  LevelSelector::roundPlayCount = 2;
  engine::GameObject& keys = world.CreateObject("Keys");
  // Finger ids are handed out from a shared counter. The first is read rather than assumed,
  // because earlier shortcuts may already have advanced the counter.
  const int firstFinger = keys.AddComponent<KeyShortcut>().Finger();
  EXPECT_EQ(keys.AddComponent<KeyShortcut>().Finger(), firstFinger + 1);
  engine::GameObject& text = world.CreateObject("TiredText");
  TiredTextEvent::tw = engine::Tweens::Move(text.transform(), engine::Vec3(1.0f), 10.0f);
  ASSERT_TRUE(TiredTextEvent::tw.IsActive());
  // A second handle to the same tween. The reset may clear the static one, and only this copy can
  // show that the flight itself was stopped and not just forgotten.
  const engine::Tween flight = TiredTextEvent::tw;

  ResetStaticState();
  EXPECT_EQ(GameSettings.FightPlayType, PlayType(0));
  EXPECT_EQ(Attributes::CoinAmountCache(), -1);
  EXPECT_NE(&PlayerPrefs(), &store);
  EXPECT_EQ(Events::RoundReset.Count(), 0);
  EXPECT_EQ(ComboCountUI::uiCount, 0);
  EXPECT_EQ(ComboCountUI::guardCount, 0);
  EXPECT_EQ(LevelSelector::roundPlayCount, 0);
  // A third shortcut gets the first id again, so the counter was put back even though the two
  // earlier shortcuts still exist.
  EXPECT_EQ(keys.AddComponent<KeyShortcut>().Finger(), KeyShortcut::kFirstFinger);
  EXPECT_FALSE(flight.IsActive()) << "the flight of the last run is stopped";
  EXPECT_FALSE(TiredTextEvent::tw.IsActive());
}

// The developer's route to a scheme: a scheme by its value, never a value that is no scheme.
TEST(GameSettings, TheControlSchemeAndTheButtonTutorialCanBeSetByName) {
  FillGameSettings();
  EXPECT_TRUE(IsGameSettingName("FightPlayType"));
  EXPECT_TRUE(SetGameSetting("FightPlayType", 4));
  EXPECT_EQ(GameSettings.FightPlayType, PlayType::NoButtons);
  // 0 and 5 lie just outside the accepted schemes. A refused value returns false and leaves the
  // former scheme in place.
  for (int32_t bad : {0, 5, -1}) {
    EXPECT_FALSE(SetGameSetting("FightPlayType", bad)) << bad;
    EXPECT_EQ(GameSettings.FightPlayType, PlayType::NoButtons) << bad;
  }
  EXPECT_TRUE(SetGameSetting("ShowButtonTutorials", 1));
  EXPECT_TRUE(GameSettings.ShowButtonTutorials);
  // An override outlives the next filling.
  AddGameSettingOverride("FightPlayType", 3);
  // The same name again: the later override wins, so the filling yields 2 and not 3.
  AddGameSettingOverride("FightPlayType", 2);
  FillGameSettings();
  EXPECT_EQ(GameSettings.FightPlayType, PlayType::ButtonsWithAutoGuard);
  // SetGameSetting changed only the current record, so the filling puts this flag back to false,
  // while the override above is applied again.
  EXPECT_FALSE(GameSettings.ShowButtonTutorials);
}

}  // namespace
}  // namespace game
