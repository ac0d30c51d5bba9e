// Kept layout spaces: the kept answer is SpaceOf's, and every input of the layout that changes is
// seen on the next ask: a rectangle's values on the way up, a local scale, the screen, the canvas's
// scaling, a new parent.
#include "game/ui/kept_space.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"

namespace game {
namespace {

// Compares the space that KeptSpace returns with a fresh engine::SpaceOf after changing the
// layout's inputs one at a time. The objects form the chain Canvas, Outer, Middle, Inner, with
// Other beside Outer, and a single KeptSpace serves a whole test, so a stale answer from an
// earlier ask would show. Same compares the bytes of the three parts without a tolerance: the kept
// answer has to be exactly what SpaceOf gives, and even 0.0 and -0.0 count as different.
bool Same(const engine::UiSpace& a, const engine::UiSpace& b) {
  return std::memcmp(&a.local, &b.local, sizeof a.local) == 0 &&
         std::memcmp(&a.origin, &b.origin, sizeof a.origin) == 0 &&
         std::memcmp(&a.scale, &b.scale, sizeof a.scale) == 0;
}

class KeptSpaceTest : public ::testing::Test {
 protected:
  KeptSpaceTest() {
    world.GetSystem<engine::Screen>().SetSize(1080, 1920);
    canvas = &canvasObject.AddComponent<engine::Canvas>();
    canvasObject.AddComponent<engine::RectTransform>();
    outer = &outerObject.AddComponent<engine::RectTransform>();
    outer->anchorMin = {0.0f, 0.0f};
    outer->anchorMax = {1.0f, 1.0f};
    outer->sizeDelta = {-100.0f, -200.0f};
    inner = &innerObject.AddComponent<engine::RectTransform>();
    // The anchor point is off centre, so resizing the rectangle above moves it; a centred one
    // could stay put and hide the change.
    inner->anchorMin = inner->anchorMax = {0.25f, 0.75f};
    inner->sizeDelta = {300.0f, 200.0f};
  }

  // Members are initialised in this order, and an object's initialiser needs the world and its
  // parent to exist already.
  engine::World world;
  engine::GameObject& canvasObject = world.CreateObject("Canvas");
  engine::GameObject& outerObject = world.CreateObject("Outer", &canvasObject.transform());
  engine::GameObject& middleObject = world.CreateObject("Middle", &outerObject.transform());  // no rectangle
  engine::GameObject& innerObject = world.CreateObject("Inner", &middleObject.transform());
  engine::GameObject& otherObject = world.CreateObject("Other", &canvasObject.transform());
  engine::Canvas* canvas = nullptr;
  engine::RectTransform* outer = nullptr;
  engine::RectTransform* inner = nullptr;
  KeptSpace kept;
};

TEST_F(KeptSpaceTest, EveryChangeOfTheLayoutsInputsIsSeenOnTheNextAsk) {
  struct Case {
    const char* change;
    std::function<void()> apply;
  };
  // The cases run in order on the same objects and their changes add up, so moving one can leave
  // another without effect. The constant scale factor, for example, is varied only after the mode
  // that uses it is set.
  const Case cases[] = {
      {"the element's own rectangle",
       [&] {
         inner->anchoredPosition = {10.0f, -5.0f};
       }},
      {"a rectangle further up",
       [&] {
         outer->sizeDelta = {-40.0f, -60.0f};
       }},
      {"the pivot further up",
       [&] {
         outer->pivot = {0.0f, 1.0f};
       }},
      {"a local scale further up",
       [&] {
         outerObject.transform().SetLocalScale({2.0f, 2.0f, 1.0f});
       }},
      {"the element's local scale",
       [&] {
         innerObject.transform().SetLocalScale({0.5f, 0.5f, 1.0f});
       }},
      {"the screen", [&] { world.GetSystem<engine::Screen>().SetSize(1440, 2560); }},
      {"the canvas's reference resolution",
       [&] {
         // Against a screen of 1440 x 2560 this gives ratios of 2 for the width and 2.56 for the
         // height. They must differ, or the next case, which changes the match between them, would
         // change nothing.
         canvas->referenceResolution = {720.0f, 1000.0f};
       }},
      {"the canvas's match", [&] { canvas->matchWidthOrHeight = 1.0f; }},
      {"the canvas's scaling mode",
       [&] {
         canvas->scaleMode = engine::CanvasScaleMode::ConstantPixelSize;
         canvas->scaleFactor = 3.0f;
       }},
      {"the constant scale factor", [&] { canvas->scaleFactor = 1.5f; }},
      {"a new parent", [&] { middleObject.transform().SetParent(&otherObject.transform(), false); }},
      {"a rectangle added on the way",
       [&] {
         auto& r = middleObject.AddComponent<engine::RectTransform>();
         r.anchorMin = {0.0f, 0.0f};
         r.anchorMax = {0.5f, 0.5f};
       }},
  };
  ASSERT_TRUE(Same(kept.Of(innerObject), engine::SpaceOf(innerObject)));
  for (const Case& c : cases) {
    // Asking here also makes the keeper hold the state before the change, which is the answer that
    // could go stale.
    const engine::UiSpace before = kept.Of(innerObject);
    c.apply();
    const engine::UiSpace now = engine::SpaceOf(innerObject);
    ASSERT_FALSE(Same(before, now)) << c.change << ": the case changes nothing";
    EXPECT_TRUE(Same(kept.Of(innerObject), now)) << c.change;
    // Nothing has changed since the last ask, so this one checks the answer that was kept rather
    // than one just worked out.
    EXPECT_TRUE(Same(kept.Of(innerObject), now)) << c.change << ", asked again";
  }
  // Another object is laid out for itself, and the first again after it.
  EXPECT_TRUE(Same(kept.Of(outerObject), engine::SpaceOf(outerObject)));
  EXPECT_TRUE(Same(kept.Of(innerObject), engine::SpaceOf(innerObject)));
}

// A chain deeper than what is kept is laid out afresh each time, and still right.
TEST_F(KeptSpaceTest, ADeepChainIsLaidOutEveryTime) {
  engine::Transform* parent = &innerObject.transform();
  // Twelve objects below Inner make a chain of sixteen with Canvas, Outer, Middle and Inner.
  for (int i = 0; i < 12; ++i) {
    engine::GameObject& o = world.CreateObject("Deep", parent);
    auto& r = o.AddComponent<engine::RectTransform>();
    r.anchoredPosition = {1.0f, 2.0f};
    parent = &o.transform();
  }
  const engine::GameObject& deepest = parent->gameObject();
  EXPECT_TRUE(Same(kept.Of(deepest), engine::SpaceOf(deepest)));
  // The change is twelve levels above the object asked about, so it must be seen from far up the
  // chain.
  inner->anchoredPosition = {30.0f, 40.0f};
  EXPECT_TRUE(Same(kept.Of(deepest), engine::SpaceOf(deepest)));
}

}  // namespace
}  // namespace game
