// The timing bar and the finish-him panel on the real panel template and the fighters' state
// machine: the needle's score, grades and light points; the panel's gates; the bar's speed level and
// its floor; the reward bar's coin display; a damaged stored level.
#include <gtest/gtest.h>

#include <string>

#include "combat_fixture.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/combat/bar_controller.h"
#include "game/combat/bar_panel.h"
#include "game/combat/bar_particle_helper.h"
#include "game/combat/bar_speed_level.h"
#include "game/combat/power_bar_controller.h"
#include "game/core/player_prefs.h"

namespace game {
namespace {

using testing::CombatTest;
using testing::SetProgressLevel;

// Covers the static conversions alone, with no world or panel: a place on the bar gives a score,
// the score a grade, and the same place a light point.
TEST(BarNeedle, ItsPlaceGivesTheScoreTheGradeTheLightPointAndTheGaugesRate) {
  struct Case {
    float t;  // normalized time of the bar's state
    float score;
    int grade;
    int point;  // of 9
  };
  // Only the fraction of t counts, and the score peaks twice a cycle, at 0.25 and 0.75. So 2.75
  // scores 1 like 0.25, and 0.3125 is 0.0625 off a peak: 1 - 4 * 0.0625 = 0.75, grade 5. The light
  // point runs from 9 at the cycle's start down to 1 at its middle, then back.
  for (const Case& c : {Case{0.25f, 1.0f, 5, 5}, Case{2.75f, 1.0f, 5, 5}, Case{0.0f, 0.0f, 2, 9},
                        Case{0.5f, 0.0f, 2, 1}, Case{1.125f, 0.5f, 4, 7}, Case{0.3125f, 0.75f, 5, 4},
                        Case{0.34f, 0.64f, 4, 3}, Case{0.4f, 0.4f, 3, 2}, Case{0.05f, 0.2f, 2, 9}}) {
    SCOPED_TRACE(c.t);
    EXPECT_NEAR(BarController::ScoreAt(c.t), c.score, 1e-5f);
    EXPECT_EQ(BarController::ResultFor(BarController::ScoreAt(c.t)), c.grade);
    EXPECT_EQ(BarParticleHelper::PointerPositionAt(c.t, 9), c.point);
  }
  // The grades' edges belong to the grade below.
  EXPECT_EQ(BarController::ResultFor(0.74f), 4);
  EXPECT_EQ(BarController::ResultFor(0.49f), 3);
  EXPECT_EQ(BarController::ResultFor(0.24f), 2);
  // The power gauge's success rate with its helper ratio of 0.075: best at the middle of a cycle.
  PowerBarController::ComboHelperRatio = 0.075f;
  // The three rates fit a triangle plus the helper ratio, capped at 1000: at 0.4625 the triangle
  // gives 0.925, and 0.925 + 0.075 just reaches the cap; at a cycle's end only the 75 of the ratio
  // is left.
  EXPECT_EQ(PowerBarController::RateAt(2.5f), 1000);
  EXPECT_EQ(PowerBarController::RateAt(3.0f), 75);
  EXPECT_EQ(PowerBarController::RateAt(0.4625f), 1000);
  // The ratio is static and this plain TEST has no fixture to reset it, so it is reset by hand
  // before other tests run.
  PowerBarController::ResetStatics();
}

class BarPanelTest : public CombatTest {
 protected:
  // The fight is made first, so the fighters are there when the panel is instantiated under the
  // canvas.
  void SetUp() override {
    MakeFight();
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject* root = world.Instantiate("UI/BarPanel", &canvas.transform());
    ASSERT_NE(root, nullptr);
    panel = root->GetComponent<BarPanel>();
    ASSERT_NE(panel, nullptr);
    bar = panel->barController.Get();
    ASSERT_NE(bar, nullptr);
    // Drops the events raised during set-up, so the tests count only their own.
    log.Take();
  }
  // Holds the needle at a place: the bar's "Speed" 0 until the tap.
  void HoldNeedleAt(float t) {
    bar->animator->SetFloat("Speed", 0.0f);
    bar->animator->Play("Sweep", 0, t);
    Frames(1);
  }
  // Taps the panel with the needle halting at (about) `t`; runs until it has halted.
  void TapAt(float t) {
    // The needle already stands at t when the tap comes, so the halt that follows can hardly carry
    // it away from there. IsSlowingDown turning false marks the result as settled.
    HoldNeedleAt(t);
    panel->Tap(bar);
    ASSERT_TRUE(RunUntil([&] { return !bar->IsSlowingDown(); }, 1.0f));
  }

  // This initializer may use the world because it is a member of the base class, which is
  // constructed before this one.
  engine::GameObject& canvas = world.CreateObject("Canvas");
  BarPanel* panel = nullptr;
  BarController* bar = nullptr;
};

// Raises the same event three times and changes one condition each time, so each refusal has a
// single cause and the last call shows that nothing else kept the panel shut.
TEST_F(BarPanelTest, FinishHimWhileThePlayerIsNotReadyOpensNothingAndInputsStayAccepted) {
  player->ready = false;
  Events::FinishHim(0);
  EXPECT_FALSE(panel->isActive);
  EXPECT_FALSE(BarPanel::WaitingForBarTap);
  player->ready = true;
  opponent->isDead = true;
  Events::FinishHim(0);
  EXPECT_FALSE(panel->isActive) << "nor with a fighter dead";
  opponent->isDead = false;
  Events::FinishHim(0);
  EXPECT_TRUE(panel->isActive);
  EXPECT_TRUE(BarPanel::WaitingForBarTap);
  EXPECT_FALSE(ComboPredictor::PlayerGoFor(1)) << "the panel refuses the player's inputs while it waits";
}

TEST_F(BarPanelTest, APerfectTapSetsTheFinishingAttackDirectlyAndABadOneSendsAPunch) {
  // Set before the tap, since a perfect stop raises the stored speed level only from progress
  // level 3 on.
  SetProgressLevel(3);
  Events::FinishHim(0);
  TapAt(0.25f);
  EXPECT_EQ(panel->perfectionText->text, "PERFECT!");
  EXPECT_EQ(PlayerPrefs().GetInt("BarSpeedLevel"), 1) << "a perfect stop from level 3 on";
  // A third of a second, still short of the delay before the finishing attack.
  Frames(20);
  EXPECT_FALSE(player->animator->GetCurrentAnimatorStateInfo(0).IsName("Finisher")) << "it waits for the bar's pop";
  EXPECT_TRUE(RunUntil([&] { return player->animator->GetCurrentAnimatorStateInfo(0).IsName("Finisher"); }, 1.0f))
      << "the finishing attack plays";
  // A perfect tap drives the fighter without going through the input event; the bad tap below does
  // raise it, with input 1.
  EXPECT_EQ(log.Count("PlayerInputDecided"), 0);

  panel->ClosePanel(0);
  // Clears what the first half may have left in "Hit", so that the second tap starts with no
  // attack pending.
  player->animator->SetInteger("Hit", 0);
  Events::FinishHim(0);
  TapAt(0.0f);
  EXPECT_EQ(panel->perfectionText->text, "BAD!");
  // The bad stop takes back the one level that the perfect stop had added: 1 to 0.
  EXPECT_EQ(PlayerPrefs().GetInt("BarSpeedLevel"), 0);
  Frames(50);
  EXPECT_EQ(log.Only({"PlayerInputDecided"}), (std::vector<std::string>{"PlayerInputDecided:1"}));
}

// Taps at both ends of the range: a bad stop at -10 cannot lower the level further, nor a perfect
// one at 50 raise it.
TEST_F(BarPanelTest, TheBarKeepsTheSpeedLevelBetweenItsEndsAndATapWithNoBarKeepsTheGivenOne) {
  SetProgressLevel(5);
  PlayerPrefs().SetInt("BarSpeedLevel", -10);
  // With no bar of its own, the panel has to take the one handed to Tap.
  panel->barController = nullptr;
  Events::FinishHim(0);
  TapAt(0.0f);
  EXPECT_EQ(panel->barController.Get(), bar) << "the tapped bar is kept";
  EXPECT_EQ(PlayerPrefs().GetInt("BarSpeedLevel"), -10);
  panel->ClosePanel(0);
  PlayerPrefs().SetInt("BarSpeedLevel", 50);
  Events::FinishHim(0);
  TapAt(0.25f);
  EXPECT_EQ(PlayerPrefs().GetInt("BarSpeedLevel"), 50);
  // The needle runs faster with the level: 1 + 0.05 per level.
  panel->ClosePanel(0);
  PlayerPrefs().SetInt("BarSpeedLevel", 10);
  Events::FinishHim(0);
  EXPECT_FLOAT_EQ(bar->CurrentSpeed(), 1.5f);
}

TEST_F(BarPanelTest, APanelThatClosesBeforeItsTapStopsRefusingInputs) {
  Events::FinishHim(0);
  ASSERT_TRUE(BarPanel::WaitingForBarTap);
  // The round ends with no tap made. The waiting flag is static and outlives the panel's showing,
  // so closing has to clear it.
  Events::PlayerLost(1);
  EXPECT_FALSE(panel->isActive);
  EXPECT_FALSE(BarPanel::WaitingForBarTap) << "else the next round would refuse every input";
}

TEST_F(BarPanelTest, ABlowAfterTheTapClosesThePanelAndTheWordPopsAndGoes) {
  Events::FinishHim(0);
  Frames(20);
  auto* group = panel->GetComponent<engine::CanvasGroup>();
  EXPECT_NEAR(group->alpha, 1.0f, 1e-3f);
  ASSERT_TRUE(panel->tapHint);
  EXPECT_TRUE(panel->tapHint->ActiveSelf());
  TapAt(0.25f);
  EXPECT_FALSE(panel->tapHint->ActiveSelf()) << "the call to tap goes with the tap";
  engine::Transform& word = panel->perfectionText->transform();
  EXPECT_TRUE(word.gameObject().ActiveSelf());
  Frames(14);
  EXPECT_NEAR(word.LocalScale().x, 1.0f, 0.02f);
  Events::PlayerHit(2);
  EXPECT_FALSE(panel->isActive);
  // The panel counts as closed at once, but its fade and the word's shrinking take further frames;
  // a second is ample for both.
  Frames(60);
  EXPECT_NEAR(group->alpha, 0.0f, 1e-3f);
  EXPECT_NEAR(word.LocalScale().x, 0.0f, 1e-3f);
  EXPECT_FALSE(group->blocksRaycasts);
}

// The reward screen's use: the coin amount on the bar's button follows the grade under the needle.
TEST_F(BarPanelTest, TheRewardBarShowsTheCoinsEachGradeWouldPay) {
  for (const int level : {1, 3}) {
    SCOPED_TRACE(level);
    SetProgressLevel(level);
    engine::GameObject& reward = world.CreateObject("Reward", &canvas.transform());
    // Kept inactive while it is put together, so that the bar is first enabled with its animator,
    // button and text in place.
    reward.SetActive(false);
    reward.AddComponent<engine::RectTransform>();
    reward.AddComponent<engine::Animator>().controller = "UI/TimingBar";
    auto& rewardBar = reward.AddComponent<BarController>();
    engine::GameObject& claim = world.CreateObject("Claim", &reward.transform());
    claim.AddComponent<engine::RectTransform>();
    auto& button = claim.AddComponent<engine::Button>();
    engine::GameObject& coin = world.CreateObject("Coin", &claim.transform());
    coin.AddComponent<engine::RectTransform>();
    rewardBar.coinText = &coin.AddComponent<engine::Text>();
    reward.SetActive(true);
    for (const auto& [t, grade] : std::vector<std::pair<float, int>>{{0.25f, 5}, {0.13f, 4}, {0.4f, 3}, {0.0f, 2}}) {
      rewardBar.animator->SetFloat("Speed", 0.0f);
      rewardBar.animator->Play("Sweep", 0, t);
      Frames(30);
      EXPECT_EQ(rewardBar.GetCurrentResult(), grade);
      // At level 3 grade 5 shows 2 * 100 * 5 = 1000 and grade 2 shows 400; at level 1 the factor
      // is 0, so every grade shows 0.
      EXPECT_EQ(rewardBar.coinText->text, std::to_string((level - 1) * 100 * grade)) << grade;
    }
    rewardBar.StopBar([](int) {}, nullptr);
    // The bar was never handed this button; it finds it among its children.
    EXPECT_FALSE(button.interactable) << "the claim button takes one tap";
    world.Destroy(reward);
    Frames(1);
  }
}

TEST(BarSpeedLevel, AStoredLevelOutsideItsRangeIsDamageAndReadsAsTheDefaultWithALogLine) {
  engine::MemoryStore store;
  SetPlayerPrefs(&store);
  ForgetStoredIntWarnings();
  engine::LogCapture log;
  // Both ends, -10 and 50, are valid, and so is a negative level such as -4. Beyond them a read
  // gives 0, not the nearer end.
  for (const auto& [stored, read] :
       std::vector<std::pair<int, int>>{{7, 7}, {-10, -10}, {50, 50}, {-4, -4}, {999, 0}, {-500, 0}}) {
    store.SetInt("BarSpeedLevel", stored);
    EXPECT_EQ(BarController::BarSpeedLevelReadOnly(), read) << stored;
    EXPECT_EQ(PowerBarController::BarSpeedLevelReadOnly(), read) << stored;
  }
  EXPECT_TRUE(log.Contains("BarSpeedLevel")) << log.All();
  // Writing clamps where reading falls back to 0: 51 is stored as 50 and -11 as -10.
  EXPECT_EQ(WriteBarSpeedLevel(51), 50);
  EXPECT_EQ(store.GetInt("BarSpeedLevel"), 50);
  EXPECT_EQ(WriteBarSpeedLevel(-11), -10);
  EXPECT_EQ(store.GetInt("BarSpeedLevel"), -10);
  ForgetStoredIntWarnings();
  // The store is a local of this test, so the preferences must let go of it before it is
  // destroyed.
  SetPlayerPrefs(nullptr);
}

}  // namespace
}  // namespace game
