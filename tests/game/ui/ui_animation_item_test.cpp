// Panels that open and close: opening once, closing only what is open, the fade part's alpha and
// touches, the slide and its eases, the delayed appearance, the idle clip kept off while the panel
// moves, and the item's wait in game time against the parts' real time.
#include "game/ui/ui_animation_item.h"

#include <gtest/gtest.h>

#include "engine/animation/clip_player.h"
#include "engine/core/world.h"
#include "engine/tween/ease.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace game {
namespace {

class UIAnimationItemTest : public ::testing::Test {
 protected:
  UIAnimationItemTest() {
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    panel.SetActive(false);
    panel.AddComponent<engine::RectTransform>();
    group = &panel.AddComponent<engine::CanvasGroup>();
    group->alpha = 0.0f;
    item = &panel.AddComponent<UIAnimationItem>();
    panel.AddComponent<UIFadeAnim>();
    slide = &panel.AddComponent<UIPositionAnim>();
    slide->openedPosition = {0.0f, 0.0f, 0.0f};
    slide->closedPosition = {0.0f, -200.0f, 0.0f};
    slide->animationType = engine::Ease::Linear;
    panel.SetActive(true);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0f / 60.0f);
  }
  float Y() { return panel.GetComponent<engine::RectTransform>()->anchoredPosition->y; }

  engine::World world;
  engine::GameObject& canvas = world.CreateObject("Canvas");
  engine::GameObject& panel = world.CreateObject("Panel", &canvas.transform());
  engine::CanvasGroup* group = nullptr;
  UIAnimationItem* item = nullptr;
  UIPositionAnim* slide = nullptr;
};

TEST_F(UIAnimationItemTest, OpeningFadesAndSlidesInOverTheDurationAndTakesTouchesOnlyWhileOpen) {
  ASSERT_EQ(item->uiAnimations.size(), 2u) << item->uiAnimations.size();
  item->OpenUIItem();
  EXPECT_TRUE(item->isShown);
  EXPECT_TRUE(group->blocksRaycasts);
  Frames(8);  // half of 0.25 s: on the way
  EXPECT_GT(group->alpha, 0.3f);
  EXPECT_LT(group->alpha, 0.95f);
  EXPECT_NEAR(Y(), -100.0f, 20.0f);
  Frames(10);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  EXPECT_FLOAT_EQ(Y(), 0.0f);

  item->OpenUIItem();  // already shown: nothing plays again
  Frames(1);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);

  item->CloseUIItem(true);
  EXPECT_FALSE(item->isShown);
  EXPECT_FALSE(group->blocksRaycasts) << "touches pass through a closing panel";
  Frames(18);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  EXPECT_FLOAT_EQ(Y(), -200.0f);
  EXPECT_FALSE(panel.ActiveSelf()) << "asked to, the closed item is put away";
}

TEST_F(UIAnimationItemTest, ClosingWhatIsNotOpenDoesNothing) {
  item->CloseUIItem(true);
  Frames(30);
  EXPECT_TRUE(panel.ActiveSelf());
  EXPECT_FALSE(item->isShown);

  item->OpenUIItem();
  Frames(30);
  panel.SetActive(false);
  item->CloseUIItem(true);  // inactive: nothing, and it stays "shown"
  EXPECT_TRUE(item->isShown);
}

TEST_F(UIAnimationItemTest, TheTweensRunInRealTimeButTheItemWaitsInGameTime) {
  item->OpenUIItem();
  Frames(30);
  world.time().timeScale = 0.0f;
  item->CloseUIItem(true);
  Frames(60);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f) << "the fade ran through the freeze";
  EXPECT_TRUE(panel.ActiveSelf()) << "the item's own wait did not";
  world.time().timeScale = 1.0f;
  Frames(20);
  EXPECT_FALSE(panel.ActiveSelf());
}

// A part that remembers every call it gets, and which instances are gone.
struct CountingPart : engine::Component, IUIAnimation {
  static inline std::vector<const void*> called;
  static inline std::vector<const void*> destroyed;
  ~CountingPart() override { destroyed.push_back(this); }
  void OpenAnim(float) override { called.push_back(this); }
  void CloseAnim(float) override { called.push_back(this); }
};

// A part whose object leaves the panel after the panel was made is skipped; the others still play.
TEST_F(UIAnimationItemTest, APartDestroyedAfterThePanelWasMadeIsSkipped) {
  engine::GameObject& holder = world.CreateObject("Panel2", &canvas.transform());
  holder.SetActive(false);
  holder.AddComponent<engine::RectTransform>();
  engine::CanvasGroup& fade = holder.AddComponent<engine::CanvasGroup>();
  fade.alpha = 0.0f;
  auto& panel2 = holder.AddComponent<UIAnimationItem>();
  holder.AddComponent<UIFadeAnim>();
  engine::GameObject& badge = world.CreateObject("Badge", &holder.transform());
  badge.AddComponent<CountingPart>();
  engine::GameObject& star = world.CreateObject("Star", &holder.transform());
  const CountingPart* kept = &star.AddComponent<CountingPart>();
  holder.SetActive(true);
  ASSERT_EQ(panel2.uiAnimations.size(), 3u);

  CountingPart::called.clear();
  CountingPart::destroyed.clear();
  world.Destroy(badge);
  Frames(1);
  ASSERT_EQ(CountingPart::destroyed.size(), 1u);
  panel2.OpenUIItem();
  Frames(20);
  panel2.CloseUIItem(true);
  Frames(20);
  EXPECT_EQ(CountingPart::called, (std::vector<const void*>{kept, kept})) << "only the part still there plays";
  EXPECT_FALSE(holder.ActiveSelf()) << "the closing ran to its end";
  EXPECT_FLOAT_EQ(fade.alpha, 0.0f);
}

// The slide follows its ease on the way in and out: at every sampled frame its place is the ease's
// fraction of the way, from the closed to the open position and back.
TEST_F(UIAnimationItemTest, TheSlideFollowsItsEaseBothWays) {
  for (const engine::Ease ease : {engine::Ease::Linear, engine::Ease::InQuad, engine::Ease::OutQuad,
                                  engine::Ease::InOutSine, engine::Ease::OutBack, engine::Ease::OutBounce}) {
    SCOPED_TRACE(std::string(engine::EaseName(ease)));
    slide->animationType = ease;
    for (const bool opening : {true, false}) {
      const float from = opening ? -200.0f : 0.0f, to = opening ? 0.0f : -200.0f;
      if (opening) item->OpenUIItem();
      else item->CloseUIItem(false);
      for (int frame = 1; frame <= 15; ++frame) {
        Frames(1);
        const float t = std::min(1.0f, frame / 60.0f / item->animationDuration);
        EXPECT_NEAR(Y(), from + (to - from) * engine::EaseValue(ease, t), 0.5f) << "frame " << frame;
      }
      Frames(10);
      EXPECT_FLOAT_EQ(Y(), to);
    }
  }
}

// The fade's own values: it starts from full or none, whatever the canvas group held, and settles
// on the authored alpha.
TEST_F(UIAnimationItemTest, TheFadeSettlesOnItsAuthoredValues) {
  UIFadeAnim* fade = panel.GetComponent<UIFadeAnim>();
  struct Case {
    float opened, closed;
  };
  for (const Case c : {Case{1.0f, 0.0f}, Case{0.8f, 0.2f}, Case{0.5f, 0.0f}}) {
    SCOPED_TRACE(testing::Message() << "opened " << c.opened << ", closed " << c.closed);
    fade->openedFadeValue = c.opened;
    fade->closedFadeValue = c.closed;
    group->alpha = 0.6f;
    item->OpenUIItem();
    EXPECT_FLOAT_EQ(group->alpha, 0.0f) << "an opening fade starts from nothing";
    Frames(20);
    EXPECT_FLOAT_EQ(group->alpha, c.opened);
    item->CloseUIItem(false);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f) << "a closing fade starts from full";
    Frames(20);
    EXPECT_FLOAT_EQ(group->alpha, c.closed);
  }
}

// The panel's idle clip is off while it opens or closes and back on once the item's wait is over.
TEST_F(UIAnimationItemTest, TheIdleClipIsOffWhileThePanelMoves) {
  engine::GameObject& other = world.CreateObject("Idle", &canvas.transform());
  other.SetActive(false);
  other.AddComponent<engine::RectTransform>();
  engine::ClipPlayer& idle = other.AddComponent<engine::ClipPlayer>();
  idle.playAutomatically = false;
  auto& animated = other.AddComponent<UIAnimationItem>();
  other.SetActive(true);
  ASSERT_EQ(animated.animation.Get(), &idle);
  for (const bool opening : {true, false}) {
    if (opening) animated.OpenUIItem();
    else animated.CloseUIItem(false);
    EXPECT_FALSE(idle.Enabled());
    Frames(16);  // 0.27 s: the wait is 0.25 + 0.05 s
    EXPECT_FALSE(idle.Enabled());
    Frames(3);
    EXPECT_TRUE(idle.Enabled());
  }
}

// A badge that appears a moment after its panel: hidden as the panel opens, shown after its delay
// in real seconds (also while the game is frozen), and hidden at once, for good, when the panel
// closes, even before its delay ran out.
TEST_F(UIAnimationItemTest, ADelayedPartAppearsAfterItsDelayInRealTime) {
  struct Case {
    float delay;
    float timeScale;
    bool closeEarly;
  };
  for (const Case c : {Case{0.0f, 1.0f, false}, Case{0.1f, 1.0f, false}, Case{0.5f, 1.0f, false},
                       Case{0.5f, 0.0f, false}, Case{0.3f, 0.2f, false}, Case{0.5f, 1.0f, true}}) {
    SCOPED_TRACE(testing::Message() << "delay " << c.delay << ", time scale " << c.timeScale
                                    << (c.closeEarly ? ", closed early" : ""));
    engine::World w;
    engine::GameObject& root = w.CreateObject("Canvas");
    root.AddComponent<engine::RectTransform>();
    root.AddComponent<engine::Canvas>();
    engine::GameObject& holder = w.CreateObject("Panel", &root.transform());
    holder.SetActive(false);
    holder.AddComponent<engine::RectTransform>();
    auto& owner = holder.AddComponent<UIAnimationItem>();
    engine::GameObject& badge = w.CreateObject("Badge", &holder.transform());
    badge.AddComponent<engine::RectTransform>();
    badge.AddComponent<UIOpenWithDelay>().openWithDelayTime = c.delay;
    holder.SetActive(true);
    ASSERT_EQ(owner.uiAnimations.size(), 1u);
    w.time().timeScale = c.timeScale;
    const int delayFrames = int(c.delay * 60.0f + 0.5f);

    owner.OpenUIItem();
    EXPECT_EQ(badge.ActiveSelf(), c.delay <= 0.0f);
    for (int i = 0; i + 1 < delayFrames; ++i) w.Frame(1.0f / 60.0f);
    EXPECT_FALSE(badge.ActiveSelf() && c.delay > 0.0f) << "shown before its delay";
    if (c.closeEarly) {
      owner.CloseUIItem(false);
      EXPECT_FALSE(badge.ActiveSelf());
      for (int i = 0; i < 60; ++i) w.Frame(1.0f / 60.0f);
      EXPECT_FALSE(badge.ActiveSelf()) << "a closed panel's badge stays hidden";
      continue;
    }
    for (int i = 0; i < 3; ++i) w.Frame(1.0f / 60.0f);
    EXPECT_TRUE(badge.ActiveSelf()) << "shown once its delay ran out";
    owner.CloseUIItem(false);
    EXPECT_FALSE(badge.ActiveSelf()) << "hidden at once by the closing";
  }
}

TEST_F(UIAnimationItemTest, TheUnlockScreenGivesItsOwnDelay) {
  engine::GameObject& badge = world.CreateObject("Badge", &panel.transform());
  badge.AddComponent<engine::RectTransform>();
  auto& part = badge.AddComponent<UIOpenWithDelay>();
  part.openWithDelayTime = 5.0f;
  part.OpenAnimWithParam(0.2f);
  EXPECT_FALSE(badge.ActiveSelf());
  Frames(11);
  EXPECT_FALSE(badge.ActiveSelf());
  Frames(2);
  EXPECT_TRUE(badge.ActiveSelf()) << "0.2 s, not the authored 5 s";
}

}  // namespace
}  // namespace game
