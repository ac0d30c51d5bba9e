// The stamina bars and their texts: following the fighters' condition, the flash on a blow, the
// tired text only while both stand, the bonus banner only in a bonus level, and the tired text's
// flight to its target.
#include "game/feedback/condition_bar.h"

#include "engine/animation/animator.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/combat/combat_fixture.h"
#include "game/feedback/tired_text_event.h"
#include "game/flow/level_selector.h"

namespace game {
namespace {

using testing::CombatTest;

// Watches the stamina bars and their texts in a live fight. SetUp makes the fighters and the
// canvas, then the two fill images and two text animators, and hands these to a ConditionBar
// before its object is switched on. The tests change a fighter's condition or raise an event, let
// frames pass and read fill, sprite, scale or the animators' enabled flag. The flight test adds
// its own component to the tired text and uses the player's bar as its goal. The bonus flag is
// static, so TearDown clears it for the next test.
class ConditionBarTest : public CombatTest {
 protected:
  void SetUp() override {
    MakeFight();
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    playerFill = &MakeImage("PlayerFill", {100.0f, 1700.0f});
    opponentFill = &MakeImage("OpponentFill", {700.0f, 1700.0f});
    // The normal sprite is set before the ConditionBar becomes active; the flash has to end on
    // this one again.
    playerFill->sprite = "bar";
    tired = &MakeText("Tired", "UI/TiredText");
    bonus = &MakeText("Bonus", "UI/BonusText");
    engine::GameObject& o = world.CreateObject("Condition", &canvas.transform());
    o.SetActive(false);
    bar = &o.AddComponent<ConditionBar>();
    bar->playerFillBar = playerFill;
    bar->opponentFillBar = opponentFill;
    bar->tiredAnimator = tired;
    bar->bonusAnimator = bonus;
    bar->fillHighlight = "bright";
    o.SetActive(true);
  }
  void TearDown() override { LevelSelector::IsBonus = false; }

  engine::Image& MakeImage(const char* name, engine::Vec2 at) {
    engine::GameObject& o = world.CreateObject(name, &canvas.transform());
    auto& r = o.AddComponent<engine::RectTransform>();
    // With anchors and pivot at zero, the position is the image's lower left corner. The player's
    // bar at (100, 1700), sized 300 by 30, has its centre at (250, 1715) in canvas units.
    r.anchorMin = r.anchorMax = r.pivot = engine::Vec2(0.0f);
    r.anchoredPosition = at;
    r.sizeDelta = {300.0f, 30.0f};
    return o.AddComponent<engine::Image>();
  }
  engine::Animator& MakeText(const char* name, const char* controller) {
    engine::GameObject& o = world.CreateObject(name, &canvas.transform());
    o.SetActive(false);
    o.AddComponent<engine::RectTransform>();
    o.AddComponent<engine::CanvasGroup>().alpha = 0.0f;
    auto& a = o.AddComponent<engine::Animator>();
    a.controller = controller;
    // The texts begin disabled and transparent, so a test can tell that an event started one by
    // its animator being enabled.
    a.SetEnabled(false);
    o.SetActive(true);
    return a;
  }

  // This initialiser runs after the base class has built its world and before SetUp, which already
  // adds components to the canvas.
  engine::GameObject& canvas = world.CreateObject("Canvas");
  engine::Image* playerFill = nullptr;
  engine::Image* opponentFill = nullptr;
  engine::Animator* tired = nullptr;
  engine::Animator* bonus = nullptr;
  ConditionBar* bar = nullptr;
};

TEST_F(ConditionBarTest, TheBarsFollowTheFightersCondition) {
  player->moveCondition = 0.2f;
  opponent->moveCondition = 0.6f;
  Frames(1);
  // The bar starts full and covers 8/60 of the gap of 0.8 in one frame: 1 - 0.1067 = 0.8933. The
  // gap shrinks by that share every frame, so after 60 more it is far below the 0.01 allowed.
  EXPECT_NEAR(playerFill->fillAmount, 1.0f - 0.8f * 8.0f / 60.0f, 1e-4f) << "a step of frame time x 8";
  Frames(60);
  EXPECT_NEAR(playerFill->fillAmount, 0.2f, 0.01f);
  EXPECT_NEAR(opponentFill->fillAmount, 0.6f, 0.01f);
}

TEST_F(ConditionBarTest, ABlowFlashesThePlayersBarForAMoment) {
  Events::PlayerHit(0);
  EXPECT_EQ(playerFill->sprite, "bright");
  // Two frames land inside the flash, where the bar grows in height only; ten more are enough for
  // sprite and scale to return.
  Frames(2);
  EXPECT_GT(playerFill->transform().LocalScale().y, 1.0f);
  EXPECT_FLOAT_EQ(playerFill->transform().LocalScale().x, 1.0f);
  Frames(10);
  EXPECT_EQ(playerFill->sprite, "bar");
  EXPECT_EQ(playerFill->transform().LocalScale(), engine::Vec3(1.0f));
}

TEST_F(ConditionBarTest, TheTiredTextPlaysOnlyWhileBothStandAndTheResultPutsTheTextsAway) {
  opponent->isDead = true;
  Events::PlayerTiredAlert(0);
  EXPECT_FALSE(tired->Enabled());
  opponent->isDead = false;
  Events::PlayerTiredAlert(0);
  EXPECT_TRUE(tired->Enabled());
  Frames(2);
  EXPECT_FLOAT_EQ(tired->GetComponent<engine::CanvasGroup>()->alpha, 0.0f) << "no CanvasGroupEvents here";

  // Raised by hand, since the alpha is still 0 here and the check after the win would otherwise
  // pass without anything being hidden.
  tired->GetComponent<engine::CanvasGroup>()->alpha = 1.0f;
  Events::PlayerWin(1);
  EXPECT_FALSE(tired->Enabled());
  EXPECT_FALSE(bonus->Enabled());
  EXPECT_FLOAT_EQ(tired->GetComponent<engine::CanvasGroup>()->alpha, 0.0f);
}

TEST_F(ConditionBarTest, TheBonusBannerComesHalfASecondAfterTheResetOfABonusLevelOnly) {
  Events::RoundReset(3);
  // 40 frames are about 0.67 seconds, well past the half second, so the banner is truly absent and
  // not just late. In the bonus level, 25 frames (0.42 seconds) are too early and 35 (0.58
  // seconds) are enough.
  Frames(40);
  EXPECT_FALSE(bonus->Enabled());
  LevelSelector::IsBonus = true;
  Events::RoundReset(4);
  Frames(25);
  EXPECT_FALSE(bonus->Enabled());
  Frames(10);
  ASSERT_TRUE(bonus->Enabled());
  // The animator needs a frame after being enabled before its current state can be read.
  Frames(1);
  EXPECT_TRUE(bonus->GetCurrentAnimatorStateInfo(0).IsName("BonusAnim"));
}

TEST_F(ConditionBarTest, TheTiredTextFliesOntoItsTargetInRealTime) {
  engine::GameObject& text = tired->gameObject();
  auto& flight = text.AddComponent<TiredTextEvent>();
  flight.target = &playerFill->gameObject();
  flight.duration = 0.3f;
  flight.defaultAnchoredPos = {40.0f, 80.0f, 0.0f};
  auto* rect = text.GetComponent<engine::RectTransform>();
  // A position away from both the start and the goal, so that the next check proves Begin moved
  // the text.
  rect->anchoredPosition = {500.0f, 500.0f};
  flight.Begin();
  EXPECT_EQ(rect->anchoredPosition.Get(), engine::Vec2(40.0f, 80.0f));
  flight.MoveToTarget();
  world.time().timeScale = 0.0f;  // a freeze does not hold it
  // Half a second of real time outlasts the flight of 0.3 seconds.
  Frames(30);
  // Centres are compared on screen, because the text and the bar have different anchors and their
  // anchored positions cannot be compared directly.
  const engine::Vec2 at = engine::SpaceOf(text).ScreenRect().Center();
  const engine::Vec2 goal = engine::SpaceOf(playerFill->gameObject()).ScreenRect().Center();
  EXPECT_NEAR(glm::distance(at, goal), 0.0f, 1.0f);
  flight.Begin();  // a new flight cuts the old one short
  EXPECT_FALSE(TiredTextEvent::tw.IsActive());
}

}  // namespace
}  // namespace game
