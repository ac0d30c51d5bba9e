// Rectangle layout: canvas scaling from the reference resolution, anchors, pivots, size deltas and
// scales, and fitting a panel into a notched screen's safe area.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"

namespace engine {
namespace {

void ExpectRect(const Rect& r, const Rect& want, const char* what) {
  EXPECT_NEAR(r.x, want.x, 0.01f) << what;
  EXPECT_NEAR(r.y, want.y, 0.01f) << what;
  EXPECT_NEAR(r.width, want.width, 0.01f) << what;
  EXPECT_NEAR(r.height, want.height, 0.01f) << what;
}

struct Ui {
  World world;
  Canvas* canvas = nullptr;
  Ui() {
    canvas = &world.CreateObject("Canvas").AddComponent<Canvas>();
    canvas->gameObject().AddComponent<RectTransform>();
  }
  RectTransform& Add(const char* name, Transform& parent, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 size) {
    auto& rt = world.CreateObject(name, &parent).AddComponent<RectTransform>();
    rt.anchorMin = aMin;
    rt.anchorMax = aMax;
    rt.pivot = pivot;
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return rt;
  }
  Transform& root() { return canvas->transform(); }
};

TEST(CanvasScale, FollowsTheMatchSetting) {
  struct Case {
    Vec2 screen;
    float match;
    float want;
  };
  const Case cases[] = {
      {{1080, 1920}, 0.0f, 1.0f},   {{540, 960}, 0.5f, 0.5f},  {{1440, 3120}, 0.0f, 1440.0f / 1080.0f},
      {{1440, 3120}, 1.0f, 1.625f}, {{2160, 960}, 0.5f, 1.0f},  // twice as wide, half as tall: the mean holds
      {{1280, 720}, 1.0f, 0.375f},
  };
  Ui ui;
  for (const Case& c : cases) {
    ui.world.GetSystem<Screen>().SetSize(int(c.screen.x), int(c.screen.y));
    ui.canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(ui.canvas->ScaleFactor(), c.want, 1e-4f) << c.screen.x << "x" << c.screen.y << " match " << c.match;
  }
  ui.canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
  ui.canvas->scaleFactor = 2.0f;
  EXPECT_EQ(ui.canvas->ScaleFactor(), 2.0f);
}

TEST(RectLayout, AnchorsPlaceElementsAtTwoScreenSizes) {
  Ui ui;
  // A full-screen panel with a 20-unit margin, a top bar, a bottom-right button, a centred box with
  // a child scaled by half, and a child of the scaled box stretched over it.
  auto& panel = ui.Add("Panel", ui.root(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40});
  auto& bar = ui.Add("Bar", panel.transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200});
  auto& button = ui.Add("Button", panel.transform(), {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {300, 150});
  auto& box = ui.Add("Box", ui.root(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -100}, {400, 400});
  box.transform().SetLocalScale({0.5f, 0.5f, 1});
  auto& fill = ui.Add("Fill", box.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});

  struct Case {
    int w, h;
    Rect panel, bar, button, box, fill;
  };
  // At the reference size canvas units are pixels; at 1440 x 2560 (match width) each unit is 4/3 px.
  const float k = 1440.0f / 1080.0f;
  // clang-format off
  const Case cases[] = {
      {1080, 1920, {20, 20, 1040, 1880}, {20, 1700, 1040, 200}, {750, 30, 300, 150}, {540, 760, 200, 200},
       {540, 760, 200, 200}},
      {1440, 2560, {20 * k, 20 * k, 1040 * k, 1880 * k}, {20 * k, 1700 * k, 1040 * k, 200 * k},
       {750 * k, 30 * k, 300 * k, 150 * k}, {540 * k, 760 * k, 200 * k, 200 * k}, {540 * k, 760 * k, 200 * k, 200 * k}},
  };
  // clang-format on
  for (const Case& c : cases) {
    ui.world.GetSystem<Screen>().SetSize(c.w, c.h);
    ExpectRect(panel.ScreenRect(), c.panel, "panel");
    ExpectRect(bar.ScreenRect(), c.bar, "bar");
    ExpectRect(button.ScreenRect(), c.button, "button");
    ExpectRect(box.ScreenRect(), c.box, "box");
    ExpectRect(fill.ScreenRect(), c.fill, "fill");
  }
  // The local rectangle is pivot-relative and unscaled; the canvas rectangle is in canvas units.
  ExpectRect(bar.LocalRect(), {-520, -200, 1040, 200}, "bar local");
  ExpectRect(button.CanvasRect(), {750, 30, 300, 150}, "button in canvas units");
  EXPECT_EQ(fill.GetCanvas(), ui.canvas);

  bar.SetSizeWithCurrentAnchors(0, 500);
  EXPECT_NEAR(bar.Size().x, 500, 0.01f);
}

TEST(RectLayout, APanelFitsTheSafeAreaOfANotchedScreen) {
  Ui ui;
  auto& panel = ui.Add("Panel", ui.root(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto& topBar = ui.Add("TopBar", panel.transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 150});
  Screen& screen = ui.world.GetSystem<Screen>();
  struct Case {
    int w, h;
    Rect safe;
  };
  const Case cases[] = {
      {1080, 2340, {0, 80, 1080, 2180}}, {1440, 3120, {0, 0, 1440, 3000}}, {1080, 1920, {0, 0, 1080, 1920}}};
  for (const Case& c : cases) {
    screen.SetSize(c.w, c.h);
    screen.SetSafeArea(c.safe);
    // What the game's notch fitting does: anchors from the safe area over the screen size.
    const Rect s = screen.SafeArea();
    panel.anchorMin = {s.x / float(c.w), s.y / float(c.h)};
    panel.anchorMax = {(s.x + s.width) / float(c.w), (s.y + s.height) / float(c.h)};
    ExpectRect(panel.ScreenRect(), c.safe, "panel");
    const float k = float(c.w) / 1080.0f;
    ExpectRect(topBar.ScreenRect(), {c.safe.x, c.safe.y + c.safe.height - 150 * k, c.safe.width, 150 * k}, "top bar");
  }
  // 1080 x 2340 with the notch: the panel's anchors are (0, 0.0342) to (1, 0.9658).
  screen.SetSize(1080, 2340);
  screen.SetSafeArea({0, 80, 1080, 2180});
  EXPECT_NEAR(screen.SafeArea().y / 2340.0f, 0.0342f, 1e-4f);
  EXPECT_NEAR((screen.SafeArea().y + screen.SafeArea().height) / 2340.0f, 0.9658f, 1e-4f);
}

TEST(Screen, RefusesNonsenseAndResetsTheSafeAreaWithTheSize) {
  World world;
  Screen& screen = world.GetSystem<Screen>();
  EXPECT_EQ(screen.Width(), 1080);
  EXPECT_EQ(screen.SafeArea(), Rect(0, 0, 1080, 1920));
  screen.SetSafeArea({-10, 100, 2000, 1700});  // clipped to the screen
  EXPECT_EQ(screen.SafeArea(), Rect(0, 100, 1080, 1700));
  screen.SetSafeArea({0, 0, 0, 100});  // empty: refused
  EXPECT_EQ(screen.SafeArea(), Rect(0, 100, 1080, 1700));
  screen.SetSize(0, 500);  // a minimised window: refused
  EXPECT_EQ(screen.Width(), 1080);
  screen.SetSize(720, 1280);
  EXPECT_EQ(screen.SafeArea(), Rect(0, 0, 720, 1280));
}

}  // namespace
}  // namespace engine
