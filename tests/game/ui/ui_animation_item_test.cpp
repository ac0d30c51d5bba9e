// Panels that open and close: opening once, closing only what is open, the fade part's alpha and
// touches, the slide, and the item's wait in game time.
#include "game/ui/ui_animation_item.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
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
  float Y() { return panel.GetComponent<engine::RectTransform>()->anchoredPosition.y; }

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

}  // namespace
}  // namespace game
