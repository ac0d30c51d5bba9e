// Safe-area fitting: a full-screen panel takes the safe area's anchors, its full-screen background
// is stretched back out, and a panel follows a new safe area only when refreshed.
#include "game/ui/brio_resolve_notch.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"

namespace game {
namespace {

class SafeAreaTest : public ::testing::Test {
 protected:
  // A canvas with a full-screen fitted panel, a full-screen background under it and a button
  // anchored to the panel's top edge; built while inactive so the screen can be set first.
  void Build(int width, int height, const engine::Rect& safe) {
    engine::Screen& screen = engine::Screen::Get();
    screen.SetSize(width, height);
    screen.SetSafeArea(safe);
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    panel.SetActive(false);
    rect = &panel.AddComponent<engine::RectTransform>();
    rect->anchorMin = {0.0f, 0.0f};
    rect->anchorMax = {1.0f, 1.0f};
    rect->sizeDelta = {0.0f, 0.0f};
    notch = &panel.AddComponent<BrioResolveNotch>();
    background = &backgroundObject.AddComponent<engine::RectTransform>();
    background->anchorMin = {0.0f, 0.0f};
    background->anchorMax = {1.0f, 1.0f};
    background->sizeDelta = {0.0f, 0.0f};
    backgroundObject.AddComponent<BrioNotchDisabler>();
    button = &buttonObject.AddComponent<engine::RectTransform>();
    button->anchorMin = button->anchorMax = {0.5f, 1.0f};
    button->pivot = {0.5f, 1.0f};
    button->sizeDelta = {200.0f, 100.0f};
    panel.SetActive(true);
    world.Frame(1.0f / 60.0f);
  }

  engine::World world;
  engine::GameObject& canvas = world.CreateObject("Canvas");
  engine::GameObject& panel = world.CreateObject("Panel", &canvas.transform());
  engine::GameObject& backgroundObject = world.CreateObject("Background", &panel.transform());
  engine::GameObject& buttonObject = world.CreateObject("Button", &panel.transform());
  engine::RectTransform* rect = nullptr;
  engine::RectTransform* background = nullptr;
  engine::RectTransform* button = nullptr;
  BrioResolveNotch* notch = nullptr;
};

TEST_F(SafeAreaTest, ANotchedScreenFitsThePanelAndStretchesItsBackgroundBackOut) {
  Build(1080, 2340, {0.0f, 80.0f, 1080.0f, 2180.0f});
  EXPECT_NEAR(rect->anchorMin->x, 0.0f, 1e-5f);
  EXPECT_NEAR(rect->anchorMin->y, 0.0342f, 1e-4f);
  EXPECT_NEAR(rect->anchorMax->x, 1.0f, 1e-5f);
  EXPECT_NEAR(rect->anchorMax->y, 0.9658f, 1e-4f);
  EXPECT_NEAR(background->anchorMin->y, 1.0f / (1.0f + 80.0f / 2340.0f) - 1.0f, 1e-4f);  // about -0.0331
  EXPECT_NEAR(background->anchorMax->y, 1.0f / (2260.0f / 2340.0f), 1e-4f);
  EXPECT_NEAR(background->anchorMin->x, 0.0f, 1e-5f);
  EXPECT_NEAR(background->anchorMax->x, 1.0f, 1e-5f);
}

TEST_F(SafeAreaTest, WithoutANotchEverythingKeepsTheWholeScreen) {
  Build(1080, 1920, {0.0f, 0.0f, 1080.0f, 1920.0f});
  for (const engine::RectTransform* r : {rect, background}) {
    EXPECT_FLOAT_EQ(r->anchorMin->x, 0.0f);
    EXPECT_FLOAT_EQ(r->anchorMin->y, 0.0f);
    EXPECT_FLOAT_EQ(r->anchorMax->x, 1.0f);
    EXPECT_FLOAT_EQ(r->anchorMax->y, 1.0f);
  }
  EXPECT_FLOAT_EQ(notch->GetCorrectionAnchorMin().y, 1.0f);
  EXPECT_FLOAT_EQ(notch->GetCorrectionAnchorMax().y, 1.0f);
}

// The button on the panel's top edge moves below a notch and follows the safe area when the panel
// is refreshed (and only then), and again when the panel is enabled anew.
TEST_F(SafeAreaTest, APanelMovesInsideTheNotchAndHomeBarAndFollowsARefresh) {
  engine::Screen& screen = engine::Screen::Get();
  Build(1080, 1920, {0.0f, 0.0f, 1080.0f, 1920.0f});
  const auto buttonTop = [&] { return button->ScreenRect().y + button->ScreenRect().height; };
  const auto panelBottom = [&] { return rect->ScreenRect().y; };
  EXPECT_NEAR(buttonTop(), 1920.0f, 0.5f);
  EXPECT_NEAR(panelBottom(), 0.0f, 0.5f);

  struct Case {
    float top, bottom;
  };
  for (const Case c : {Case{240.0f, 160.0f}, Case{90.0f, 0.0f}, Case{0.0f, 0.0f}}) {
    SCOPED_TRACE(testing::Message() << "notch " << c.top << ", home bar " << c.bottom);
    const float before = buttonTop();
    screen.SetSafeArea({0.0f, c.bottom, 1080.0f, 1920.0f - c.top - c.bottom});
    world.Frame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(buttonTop(), before) << "no refresh: the panel stays where it was";
    notch->Refresh();
    EXPECT_NEAR(buttonTop(), 1920.0f - c.top, 0.5f);
    EXPECT_NEAR(panelBottom(), c.bottom, 0.5f);
  }

  screen.SetSafeArea({0.0f, 100.0f, 1080.0f, 1620.0f});
  panel.SetActive(false);
  panel.SetActive(true);  // enabled again: fitted again
  EXPECT_NEAR(buttonTop(), 1720.0f, 0.5f);
  screen.SetSafeArea({0.0f, 0.0f, 1080.0f, 1800.0f});
  BrioResolveNotch::RefreshAll(world);
  EXPECT_NEAR(buttonTop(), 1800.0f, 0.5f);
  EXPECT_NEAR(panelBottom(), 0.0f, 0.5f);
}

}  // namespace
}  // namespace game
