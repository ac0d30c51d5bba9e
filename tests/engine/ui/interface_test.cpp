// What a touch hits (sorting order, canvas groups, inactive objects, non-target graphics) and how
// pointers and scripts press and click buttons bound to operations in data and in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/animation/animated_property.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"
#include "support/load_field.h"

namespace engine {
namespace {

struct UiTestCounter : Component {
  std::vector<int> notes;
  void Note(int v) { notes.push_back(v); }
};
const Registration<UiTestCounter> kCounter("UiTestCounter", [](auto& t) { t.Operation("Note", &UiTestCounter::Note); });

// Builds interface objects in code.
struct Builder {
  World& world;
  Canvas& AddCanvas(const char* name, int order) {
    GameObject& o = world.CreateObject(name);
    o.AddComponent<RectTransform>();
    Canvas& c = o.AddComponent<Canvas>();
    c.sortingOrder = order;
    return c;
  }
  // A graphic of the given kind over the rectangle (x, y, w, h) in canvas units.
  template <class G = Image>
  G& Add(const char* name, Transform& parent, Rect r) {
    GameObject& o = world.CreateObject(name, &parent);
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = Vec2(0.0f);
    rt.anchoredPosition = {r.x, r.y};
    rt.sizeDelta = {r.width, r.height};
    return o.AddComponent<G>();
  }
};

class UiHitTest : public ::testing::Test {
 protected:
  UiHitTest() {
    // "Popup" (canvas order 5) is enabled before "Hud" (order 0) and must still be on top.
    Canvas& popupCanvas = ui.AddCanvas("PopupCanvas", 5);
    popup = &ui.Add("Popup", popupCanvas.transform(), {300, 800, 480, 400});
    popupGroup = &popup->gameObject().AddComponent<CanvasGroup>();
    Canvas& hud = ui.AddCanvas("Hud", 0);
    background = &ui.Add("Background", hud.transform(), {0, 0, 1080, 1920});
    GameObject& panel = ui.world.CreateObject("Panel", &hud.transform());
    auto& stretch = panel.AddComponent<RectTransform>();
    stretch.anchorMin = Vec2(0.0f);
    stretch.anchorMax = Vec2(1.0f);
    stretch.sizeDelta = Vec2(0.0f);
    panelGroup = &panel.AddComponent<CanvasGroup>();
    button = &ui.Add("Button", panel.transform(), {400, 900, 200, 200});
    caption = &ui.Add<Text>("Caption", hud.transform(), {0, 0, 1080, 1920});
  }
  Graphic* At(float x, float y) { return events().Raycast({x, y}); }
  EventSystem& events() { return world.GetSystem<EventSystem>(); }

  World world;
  Builder ui{world};
  Image* popup;
  CanvasGroup* popupGroup;
  Image* background;
  CanvasGroup* panelGroup;
  Image* button;
  Text* caption;
};

TEST_F(UiHitTest, TheTopmostTargetUnderThePointWins) {
  EXPECT_EQ(At(500, 1000), popup) << "higher sorting order on top, whatever the enable order";
  EXPECT_EQ(At(450, 950), popup);
  EXPECT_EQ(At(100, 100), background) << "the caption over everything is no raycast target";
  EXPECT_EQ(At(-5, 100), nullptr);

  popup->gameObject().GetComponentInParent<Canvas>()->sortingOrder = -1;
  EXPECT_EQ(At(500, 1000), button);
  popup->gameObject().GetComponentInParent<Canvas>()->sortingOrder = 0;
  EXPECT_EQ(At(500, 1000), button) << "equal orders: the canvas enabled later is on top";
  popup->gameObject().GetComponentInParent<Canvas>()->sortingOrder = 5;

  caption->raycastTarget = true;
  EXPECT_EQ(At(500, 1000), popup);
  EXPECT_EQ(At(100, 100), caption);
}

TEST_F(UiHitTest, InactiveDisabledAndLetThroughElementsAreSkipped) {
  auto check = [&](const char* what, const std::function<void()>& change, const std::function<void()>& undo,
                   Graphic* want) {
    change();
    EXPECT_EQ(At(500, 1000), want) << what;
    undo();
    EXPECT_EQ(At(500, 1000), popup) << what << " (undone)";
  };
  check(
      "popup inactive", [&] { popup->gameObject().SetActive(false); }, [&] { popup->gameObject().SetActive(true); },
      button);
  check(
      "popup canvas inactive", [&] { popup->transform().Parent()->gameObject().SetActive(false); },
      [&] { popup->transform().Parent()->gameObject().SetActive(true); }, button);
  check(
      "popup canvas disabled", [&] { popup->gameObject().GetComponentInParent<Canvas>()->SetEnabled(false); },
      [&] { popup->gameObject().GetComponentInParent<Canvas>()->SetEnabled(true); }, button);
  check(
      "popup image disabled", [&] { popup->SetEnabled(false); }, [&] { popup->SetEnabled(true); }, button);
  check(
      "popup no raycast target", [&] { popup->raycastTarget = false; }, [&] { popup->raycastTarget = true; }, button);
  check(
      "popup lets touches through", [&] { popupGroup->blocksRaycasts = false; },
      [&] { popupGroup->blocksRaycasts = true; }, button);
  check(
      "a transparent popup still blocks", [&] { popupGroup->alpha = 0.0f; }, [&] { popupGroup->alpha = 1.0f; }, popup);
  check(
      "a disabled group has no say",
      [&] {
        popupGroup->blocksRaycasts = false;
        popupGroup->SetEnabled(false);
      },
      [&] {
        popupGroup->blocksRaycasts = true;
        popupGroup->SetEnabled(true);
      },
      popup);
  // Both the popup and the panel let touches through: the background is hit.
  check(
      "through two groups",
      [&] {
        popupGroup->blocksRaycasts = false;
        panelGroup->blocksRaycasts = false;
      },
      [&] {
        popupGroup->blocksRaycasts = true;
        panelGroup->blocksRaycasts = true;
      },
      background);
}

TEST_F(UiHitTest, GroupsBelowCanIgnoreTheGroupsAbove) {
  panelGroup->blocksRaycasts = false;
  panelGroup->alpha = 0.5f;
  popup->gameObject().SetActive(false);
  EXPECT_EQ(At(500, 1000), background);
  auto& own = button->gameObject().AddComponent<CanvasGroup>();
  own.alpha = 0.8f;
  EXPECT_EQ(At(500, 1000), background);
  EXPECT_NEAR(button->EffectiveColor().a, 0.4f, 1e-6f) << "alpha multiplies down the hierarchy";
  own.ignoreParentGroups = true;
  EXPECT_EQ(At(500, 1000), button);
  EXPECT_NEAR(button->EffectiveColor().a, 0.8f, 1e-6f);
}

TEST_F(UiHitTest, ANestedCanvasCanDrawInItsOwnOrder) {
  GameObject& nested = world.CreateObject("Nested", &button->transform());
  nested.AddComponent<RectTransform>();  // centred in the button, 100 x 100
  Canvas& c = nested.AddComponent<Canvas>();
  Image& icon = nested.AddComponent<Image>();
  EXPECT_EQ(At(500, 1000), popup) << "without overrideSorting it stays in the hud's order";
  c.overrideSorting = true;
  c.sortingOrder = 10;
  EXPECT_EQ(c.EffectiveSortingOrder(), 10);
  EXPECT_EQ(At(500, 1000), &icon);
  EXPECT_EQ(At(420, 920), popup) << "outside the icon, the popup is still over the button";
  // Draw order lists the same story back to front.
  std::vector<const Graphic*> order;
  for (const UiElement& e : events().Elements()) order.push_back(e.graphic);
  EXPECT_EQ(order, (std::vector<const Graphic*>{background, button, caption, popup, &icon}));
}

// The interface is kept between queries: after each change of a value (no change of shape), what the
// kept interface says is what a fresh look at it says.
TEST_F(UiHitTest, TheKeptInterfaceFollowsEveryValue) {
  // What each element says, against what its own objects say when asked one by one (the layout walk
  // up from the object, the groups above it, its canvas's sorting order), and the draw order.
  auto agrees = [](const std::vector<UiElement>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
      const UiElement& e = list[i];
      const GameObject& o = e.graphic->gameObject();
      const UiSpace space = SpaceOf(o);
      const GroupState group = GroupStateOf(o);
      const Canvas* canvas = o.GetComponentInParent<Canvas>();
      if (!(e.space.local == space.local && e.space.origin == space.origin && e.space.scale == space.scale &&
            e.screenRect == space.ScreenRect() && std::abs(e.alpha - group.alpha) < 1e-6f &&
            e.blocksRaycasts == group.blocksRaycasts && canvas && e.sortingOrder == canvas->EffectiveSortingOrder()))
        return false;
      if (i > 0 && std::make_tuple(list[i - 1].sortingOrder, list[i - 1].layer, list[i - 1].sequence) >=
                       std::make_tuple(e.sortingOrder, e.layer, e.sequence))
        return false;
    }
    return true;
  };
  // The topmost element under the point that stops touches, read off the list.
  auto topmost = [](const std::vector<UiElement>& list, Vec2 p) -> Graphic* {
    for (size_t i = list.size(); i-- > 0;)
      if (list[i].graphic->raycastTarget && list[i].blocksRaycasts && list[i].screenRect.Contains(p))
        return list[i].graphic;
    return nullptr;
  };
  GameObject& nested = world.CreateObject("Nested", &button->transform());
  nested.AddComponent<RectTransform>();
  Canvas& nestedCanvas = nested.AddComponent<Canvas>();
  nested.AddComponent<Image>();
  Button& b = button->gameObject().AddComponent<Button>();
  Canvas& hud = *background->gameObject().GetComponentInParent<Canvas>();
  GameObject& spare = world.CreateObject("Spare");
  // An element that comes and goes in the middle of the walk, and an empty frame that moves while
  // nothing is drawn in it.
  Image& badge = ui.Add("Badge", panelGroup->transform(), {10, 10, 50, 50});
  Image& frameContent = ui.Add("Content", ui.world.CreateObject("Frame", &hud.transform()).transform(), {0, 0, 80, 80});
  RectTransform& frame = frameContent.transform().Parent()->gameObject().AddComponent<RectTransform>();
  GameObject& shelf = world.CreateObject("Shelf", &panelGroup->transform());
  shelf.AddComponent<RectTransform>().anchoredPosition = Vec2(100.0f, 60.0f);
  frameContent.SetEnabled(false);
  RectTransform& buttonRect = *button->GetComponent<RectTransform>();
  const AnimatedProperty* anchorY = AnimatedProperties::Find("RectTransform.anchoredPosition.y");
  const AnimatedProperty* sizeX = AnimatedProperties::Find("RectTransform.sizeDelta.x");
  ASSERT_TRUE(anchorY && sizeX);
  int step = 0;
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"a rectangle moves", [&] { button->GetComponent<RectTransform>()->anchoredPosition.Edit().x += 300.0f; }},
      {"a rectangle grows", [&] { panelGroup->GetComponent<RectTransform>()->sizeDelta = Vec2(-200.0f); }},
      {"anchors and pivot",
       [&] {
         auto* r = button->GetComponent<RectTransform>();
         r->anchorMin = Vec2(0.1f);
         r->anchorMax = Vec2(0.2f, 0.3f);
         r->pivot = Vec2(0.5f);
       }},
      {"a rectangle's size by SetSizeWithCurrentAnchors", [&] { buttonRect.SetSizeWithCurrentAnchors(1, 150.0f); }},
      {"content places a rectangle",
       [&] {
         testsupport::LoadField(buttonRect, "anchoredPosition", nlohmann::json::array({35.0f, -20.0f}));
       }},
      {"content stretches a parent",
       [&] {
         testsupport::LoadField(*panelGroup->GetComponent<RectTransform>(), "anchorMax",
                                nlohmann::json::array({0.9f, 1.0f}));
       }},
      {"an animated property", [&] { anchorY->set(buttonRect, 140.0f); }},
      {"an animated property on a parent", [&] { sizeX->set(*panelGroup->GetComponent<RectTransform>(), -300.0f); }},
      {"a tween",
       [&] {
         Tweens::AnchorPos(buttonRect, Vec2(-60.0f, 90.0f), 0.05f);
         for (int i = 0; i < 5; ++i) world.Frame(1 / 60.f);
       }},
      {"a scale", [&] { button->transform().SetLocalScale(Vec3(0.5f, 2.0f, 1.0f)); }},
      {"a group's alpha", [&] { panelGroup->alpha = 0.25f; }},
      {"a group lets touches through", [&] { panelGroup->blocksRaycasts = false; }},
      {"a group turns its buttons off", [&] { panelGroup->interactable = false; }},
      {"a group ignores the ones above",
       [&] {
         panelGroup->interactable = true;
         popupGroup->ignoreParentGroups = true;
       }},
      {"a button turns off", [&] { b.interactable = false; }},
      {"a button is pressed",
       [&] {
         b.interactable = true;
         panelGroup->blocksRaycasts = true;
         EXPECT_TRUE(events().PressButton(b.gameObject()));
       }},
      {"a button's colours",
       [&] {
         b.pressedColor = Color{0.1f, 0.2f, 0.3f, 1.0f};
       }},
      {"a canvas's sorting order", [&] { hud.sortingOrder = 7; }},
      {"a nested canvas sorts by itself",
       [&] {
         nestedCanvas.overrideSorting = true;
         nestedCanvas.sortingOrder = -3;
       }},
      {"and gives that up", [&] { nestedCanvas.overrideSorting = false; }},
      {"the canvas's scaling", [&] { hud.matchWidthOrHeight = 1.0f; }},
      {"the screen", [&] { world.GetSystem<Screen>().SetSize(720, 1600); }},
  };
  for (const auto& [what, change] : changes) {
    for (int reshaped : {0, 1, 2, 3}) {
      events().Elements();
      change();
      // A change of shape elsewhere (an object renamed) keeps what the interface had read, and so
      // does one in the interface for what it did not touch.
      if (reshaped == 1) spare.SetName(spare.Name() + "'");
      if (reshaped == 2) badge.gameObject().SetActive(!badge.gameObject().ActiveSelf());
      if (reshaped == 3)  // moved to another parent, where the same values place it elsewhere
        badge.transform().SetParent(
            badge.transform().Parent() == &panelGroup->transform() ? &shelf.transform() : &panelGroup->transform(),
            false);
      frame.anchoredPosition.Edit().x += 5.0f;
      frameContent.SetEnabled(++step % 4 == 0);
      const std::vector<UiElement> kept = events().Elements();
      EXPECT_EQ(kept.size(), 5u + badge.gameObject().ActiveSelf() + frameContent.Enabled()) << what;
      EXPECT_TRUE(agrees(kept)) << what << " (reshaped " << reshaped << ")";
      for (const Vec2 p : {Vec2(500, 1000), Vec2(450, 950), Vec2(100, 100), Vec2(700, 1000)})
        EXPECT_EQ(At(p.x, p.y), topmost(kept, p)) << what;
    }
  }
  // The button's graphic is tinted as the button itself says, whatever its state.
  auto tint = [&] {
    for (const UiElement& e : events().Elements())
      if (e.graphic == button) return e.tint;
    return Color{};
  };
  const std::vector<std::pair<const char*, std::function<void()>>> states = {
      {"pressed", [] {}},
      {"released", [&] { EXPECT_TRUE(events().ReleaseButton(b.gameObject())); }},
      {"off", [&] { b.interactable = false; }},
      {"under a group that turns it off",
       [&] {
         b.interactable = true;
         panelGroup->interactable = false;
       }},
  };
  for (const auto& [what, change] : states) {
    change();
    const Color want = b.CurrentTint();
    const Color got = tint();
    EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b && got.a == want.a) << what;
  }
}

// Inside a look the interface is read once: queries there see it as it was when the look began.
TEST_F(UiHitTest, ALookReadsTheInterfaceOnce) {
  events().BeginLook();
  EXPECT_EQ(At(500, 1000), popup);
  popupGroup->blocksRaycasts = false;
  EXPECT_EQ(At(500, 1000), popup);
  events().EndLook();
  EXPECT_EQ(At(500, 1000), button);
  events().BeginLook();
  popup->gameObject().SetActive(false);  // a change of shape is always seen
  background->raycastTarget = false;
  EXPECT_EQ(At(500, 1000), button);
  events().EndLook();
}

// What the interface draws, found the slow way: canvases by sorting order (the fixture's differ),
// each depth first, active objects with enabled graphics, a switched-off nested canvas hiding its
// subtree.
void CollectDrawn(const GameObject& o, std::vector<const Graphic*>& out) {
  if (!o.ActiveInHierarchy()) return;
  if (const Canvas* c = o.GetComponent<Canvas>(); c && !c->IsRootCanvas() && !c->Enabled()) return;
  for (const auto& c : o.Components())
    if (const auto* g = dynamic_cast<const Graphic*>(c.get()); g && !c->IsDestroying()) {
      if (g->IsActiveAndEnabled()) out.push_back(g);
      break;
    }
  for (const Transform* child : o.transform().Children()) CollectDrawn(child->gameObject(), out);
}

std::vector<const Graphic*> DrawnTheSlowWay(World& world) {
  std::vector<const Canvas*> tops;
  for (const auto& root : world.ActiveScene().Roots()) {
    std::vector<Canvas*> found;
    root->GetComponentsInChildren(found);
    for (const Canvas* c : found)
      if (c->IsRootCanvas() && c->IsActiveAndEnabled()) tops.push_back(c);
  }
  std::stable_sort(tops.begin(), tops.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<const Graphic*> out;
  for (const Canvas* c : tops) CollectDrawn(c->gameObject(), out);
  return out;
}

// The list is patched where the interface's shape changed: after each change (alone, two at once, or
// with hit tests before and after it), the list is what a fresh walk finds, every entry says what its
// objects say, hit tests agree with it, and an entry that did not change keeps its version.
class UiPatchTest : public UiHitTest, public ::testing::WithParamInterface<int> {};

TEST_P(UiPatchTest, ThePatchedListFollowsEveryChangeOfShape) {
  const int mode = GetParam();  // 0: one change, then a look; 1: two at once; 2: hit tests between
  Canvas& hud = *background->gameObject().GetComponentInParent<Canvas>();
  GameObject& panel = panelGroup->gameObject();
  Image& badge = ui.Add("Badge", panel.transform(), {420, 920, 50, 50});
  Image& second = ui.Add("Second", panel.transform(), {600, 900, 100, 100});
  GameObject& nested = world.CreateObject("Nested", &panel.transform());
  nested.AddComponent<RectTransform>();
  Canvas& nestedCanvas = nested.AddComponent<Canvas>();
  ui.Add("InNested", nested.transform(), {380, 880, 30, 30});
  Button& b = button->gameObject().AddComponent<Button>();
  b.pressedColor = Color{0.2f, 0.3f, 0.4f, 1.0f};
  GameObject& arena = world.CreateObject("Arena");  // the 3D scene
  Image* made = nullptr;
  GameObject* arenaCanvas = nullptr;
  struct Change {
    const char* what;
    std::function<void()> apply;
    bool keepsBackground = true;  // the hud's background, drawn first, keeps its entry
  };
  const std::vector<Change> changes = {
      {"an element deactivated", [&] { badge.gameObject().SetActive(false); }},
      {"and activated", [&] { badge.gameObject().SetActive(true); }},
      {"a parent deactivated", [&] { panel.SetActive(false); }},
      {"and activated", [&] { panel.SetActive(true); }},
      {"moved out of the canvas", [&] { second.transform().SetParent(&arena.transform(), false); }},
      {"and back", [&] { second.transform().SetParent(&panel.transform(), false); }},
      // (The hud's own children are made again, its background with them.)
      {"moved to another parent in it", [&] { badge.transform().SetParent(&hud.transform(), false); }, false},
      {"and back", [&] { badge.transform().SetParent(&panel.transform(), false); }, false},
      {"siblings reordered", [&] { badge.transform().SetAsLastSibling(); }},
      {"and again", [&] { button->transform().SetAsLastSibling(); }},
      {"a graphic disabled", [&] { second.SetEnabled(false); }},
      {"and enabled", [&] { second.SetEnabled(true); }},
      {"a nested canvas disabled", [&] { nestedCanvas.SetEnabled(false); }},
      {"and enabled", [&] { nestedCanvas.SetEnabled(true); }},
      {"a canvas disabled", [&] { hud.SetEnabled(false); }, false},
      {"and enabled", [&] { hud.SetEnabled(true); }, false},
      {"a group added", [&] { second.gameObject().AddComponent<CanvasGroup>().alpha = 0.5f; }},
      {"an element made",
       [&] {
         made = &ui.Add("Made", nested.transform(), {390, 890, 10, 10});
       }},
      {"an element destroyed",
       [&] {
         world.Destroy(badge.gameObject());
         world.Frame(1 / 60.f);
       }},
      {"the button's target destroyed",
       [&] {
         world.Destroy(*button);
         world.Frame(1 / 60.f);
       }},
      {"a canvas made in the 3D scene",
       [&] {
         arenaCanvas = &world.CreateObject("Sign", &arena.transform());
         arenaCanvas->AddComponent<RectTransform>();
         arenaCanvas->AddComponent<Canvas>().sortingOrder = 2;
         ui.Add("Label", arenaCanvas->transform(), {0, 0, 100, 100});
       }},
      {"the 3D scene deactivated", [&] { arena.SetActive(false); }},
      {"and activated", [&] { arena.SetActive(true); }},
      {"an element moved to that canvas", [&] { made->transform().SetParent(&arenaCanvas->transform(), false); }},
  };
  auto check = [&](const char* what) {
    const std::vector<UiElement>& list = events().Elements();
    std::vector<const Graphic*> order;
    for (const UiElement& e : list) order.push_back(e.graphic);
    EXPECT_EQ(order, DrawnTheSlowWay(world)) << what;
    for (size_t i = 0; i < list.size(); ++i) {
      const GameObject& o = list[i].graphic->gameObject();
      EXPECT_TRUE(list[i].screenRect == SpaceOf(o).ScreenRect() && list[i].alpha == GroupStateOf(o).alpha) << what;
      if (i > 0) {
        EXPECT_LT(std::make_tuple(list[i - 1].sortingOrder, list[i - 1].layer, list[i - 1].sequence),
                  std::make_tuple(list[i].sortingOrder, list[i].layer, list[i].sequence))
            << what;
      }
    }
    const std::vector<UiElement> copy = list;
    for (const Vec2 p : {Vec2(500, 1000), Vec2(440, 940), Vec2(650, 950), Vec2(395, 895), Vec2(50, 50)}) {
      const Graphic* want = nullptr;
      for (size_t i = copy.size(); i-- > 0 && !want;)
        if (copy[i].graphic->raycastTarget && copy[i].blocksRaycasts && copy[i].screenRect.Contains(p))
          want = copy[i].graphic;
      EXPECT_EQ(At(p.x, p.y), want) << what;
    }
  };
  check("at first");
  for (size_t i = 0; i < changes.size(); ++i) {
    const uint64_t backgroundVersion = events().Elements().front().version;
    bool keeps = changes[i].keepsBackground;
    if (mode == 2) At(440, 940);
    changes[i].apply();
    // Two at once: a change and the one that undoes it, before the next look.
    if (mode == 1 && i + 1 < changes.size() && std::string_view(changes[i + 1].what).substr(0, 4) == "and ") {
      changes[++i].apply();
      keeps = keeps && changes[i].keepsBackground;
    }
    if (mode == 2) At(650, 950);  // the hit test patches the list before the drawing does
    check(changes[i].what);
    // What the patched list reads from now on (rectangles, groups, buttons) is still seen.
    panel.GetComponent<RectTransform>()->anchoredPosition.Edit().x += 3.0f;
    second.GetComponent<RectTransform>()->sizeDelta.Edit().y += 2.0f;
    caption->GetComponent<RectTransform>()->anchoredPosition.Edit().y += 1.0f;  // last in the hud
    popup->GetComponent<RectTransform>()->anchoredPosition.Edit().y -= 1.0f;    // first of all
    panelGroup->alpha = panelGroup->alpha == 1.0f ? 0.5f : 1.0f;
    b.interactable = !b.interactable;
    check(changes[i].what);
    if (const Graphic* target = b.TargetGraphic()) {
      for (const UiElement& e : events().Elements())
        if (e.graphic == target) {
          EXPECT_EQ(e.tint, b.CurrentTint()) << changes[i].what;
        }
    }
    if (keeps) {
      EXPECT_EQ(events().Elements().front().version, backgroundVersion) << changes[i].what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Timings, UiPatchTest, ::testing::Values(0, 1, 2));

// Only the interface's own changes move the world's marked version: a change among the 3D objects
// leaves the element list as it was.
TEST_F(UiHitTest, OnlyChangesBelowACanvasCountForTheInterface) {
  GameObject& arena = world.CreateObject("Arena");
  GameObject& effect = world.CreateObject("HitEffect", &arena.transform());
  events().Elements();
  const uint64_t before = world.MarkedVersion();
  effect.SetActive(false);
  effect.SetActive(true);
  effect.AddComponent<UiTestCounter>().SetEnabled(false);
  world.CreateObject("Spark", &effect.transform());
  world.Destroy(effect);
  world.Frame(1 / 60.f);
  EXPECT_EQ(world.MarkedVersion(), before);
  EXPECT_GT(world.HierarchyVersion(), 0u);
  // Below a canvas, each change counts (the object's and its components'), with its object.
  popup->gameObject().SetActive(false);
  ASSERT_GT(world.MarkedVersion(), before);
  EXPECT_EQ(world.MarkedChange(before)->object.Get(), &popup->gameObject());
  // An object moved out counts where it was, and its changes out there no longer do.
  GameObject& moved = popup->gameObject();
  moved.transform().SetParent(&arena.transform(), false);
  const uint64_t out = world.MarkedVersion();
  EXPECT_GT(out, before + 1);
  moved.SetActive(true);
  EXPECT_EQ(world.MarkedVersion(), out);
  EXPECT_FALSE(moved.InMarkedSubtree());
  // A canvas made in the 3D scene marks what lies below it.
  GameObject& sign = world.CreateObject("Sign", &arena.transform());
  GameObject& label = world.CreateObject("Label", &sign.transform());
  sign.AddComponent<Canvas>();
  EXPECT_TRUE(label.InMarkedSubtree());
  EXPECT_FALSE(arena.InMarkedSubtree());
  const uint64_t marked = world.MarkedVersion();
  label.SetActive(false);
  EXPECT_EQ(world.MarkedVersion(), marked + 1);
  // The log reaches back only so far.
  for (uint64_t i = 0; i < World::kMarkedChanges; ++i) label.SetActive(i % 2 == 0);
  EXPECT_EQ(world.MarkedChange(marked), nullptr);
  EXPECT_NE(world.MarkedChange(world.MarkedVersion() - 1), nullptr);
  EXPECT_EQ(world.MarkedChange(world.MarkedVersion()), nullptr);
}

// ---- buttons --------------------------------------------------------------------------------------

class UiButtons : public ::testing::Test {
 protected:
  UiButtons() { EXPECT_TRUE(world.LoadSceneNow("Buttons")); }
  InputSystem& in() { return world.GetSystem<InputSystem>(); }
  EventSystem& events() { return world.GetSystem<EventSystem>(); }
  std::vector<int>& hub() { return world.Find("Hub")->GetComponent<UiTestCounter>()->notes; }
  std::vector<int>& own() { return world.Find("Canvas/Attack")->GetComponent<UiTestCounter>()->notes; }
  Button& attack() { return *world.Find("Canvas/Attack")->GetComponent<Button>(); }
  void Tap(int finger, Vec2 down, Vec2 up) {
    in().FeedTouch(finger, TouchPhase::Began, down);
    world.Frame(1 / 60.f);
    in().FeedTouch(finger, TouchPhase::Ended, up);
    world.Frame(1 / 60.f);
  }

  World world{WorldOptions{BRIO_TEST_DATA "/ui"}};
  const Vec2 onAttack{890, 190};  // the bottom-right button, at the reference screen size
  const Vec2 onLabel{800, 300};   // its label, which does not take touches itself
  const Vec2 offAttack{500, 1000};
};

TEST_F(UiButtons, APressAndReleaseOverTheButtonClicksIt) {
  Tap(3, onAttack, onLabel);
  EXPECT_EQ(hub(), (std::vector<int>{10, 20, 1}));
  EXPECT_EQ(own(), (std::vector<int>{2})) << "a call without a target runs on the button's own object";
}

TEST_F(UiButtons, ReleasingElsewhereDoesNotClick) {
  in().FeedTouch(1, TouchPhase::Began, onAttack);
  world.Frame(1 / 60.f);
  EXPECT_TRUE(attack().IsPressed());
  EXPECT_EQ(attack().CurrentTint(), attack().pressedColor);
  in().FeedTouch(1, TouchPhase::Moved, offAttack);
  world.Frame(1 / 60.f);
  in().FeedTouch(1, TouchPhase::Ended, offAttack);
  world.Frame(1 / 60.f);
  EXPECT_EQ(hub(), (std::vector<int>{10, 20}));
  EXPECT_FALSE(attack().IsPressed());
  // A cancelled touch releases without a click too, and a touch that starts off the button and ends
  // on it presses nothing.
  in().FeedTouch(2, TouchPhase::Began, onAttack);
  world.Frame(1 / 60.f);
  in().FeedTouch(2, TouchPhase::Cancelled, onAttack);
  world.Frame(1 / 60.f);
  Tap(4, offAttack, onAttack);
  EXPECT_EQ(hub(), (std::vector<int>{10, 20, 10, 20}));
}

TEST_F(UiButtons, ANonInteractableButtonTakesNoPressButStillBlocks) {
  auto& group = world.Find("Canvas")->AddComponent<CanvasGroup>();
  group.interactable = false;
  EXPECT_EQ(attack().CurrentTint(), attack().disabledColor);
  Tap(0, onAttack, onAttack);
  attack().interactable = false;
  group.interactable = true;
  Tap(0, onAttack, onAttack);
  EXPECT_EQ(hub(), (std::vector<int>{}));
  in().FeedTouch(0, TouchPhase::Began, onAttack);
  world.Frame(1 / 60.f);
  EXPECT_TRUE(events().IsPointerOverElement(0));
  // Made interactable while held: the release does not click, as the press was never taken.
  attack().interactable = true;
  in().FeedTouch(0, TouchPhase::Ended, onAttack);
  world.Frame(1 / 60.f);
  EXPECT_EQ(hub(), (std::vector<int>{}));
}

TEST_F(UiButtons, TwoFingersPressAndReleaseIndependently) {
  in().FeedTouch(1, TouchPhase::Began, onAttack);
  in().FeedTouch(2, TouchPhase::Began, offAttack);
  world.Frame(1 / 60.f);
  in().FeedTouch(2, TouchPhase::Ended, offAttack);
  world.Frame(1 / 60.f);
  EXPECT_TRUE(attack().IsPressed());
  in().FeedTouch(1, TouchPhase::Ended, onAttack);
  world.Frame(1 / 60.f);
  EXPECT_EQ(hub(), (std::vector<int>{10, 20, 1}));
}

TEST_F(UiButtons, PointerZeroIsOverAnElementOnlyWhileItIsDownOverOne) {
  EXPECT_FALSE(events().IsPointerOverElement(0));
  in().FeedTouch(1, TouchPhase::Began, onAttack);
  world.Frame(1 / 60.f);
  EXPECT_FALSE(events().IsPointerOverElement(0)) << "finger 1 is over the button, pointer 0 is not down";
  EXPECT_TRUE(events().IsPointerOverElement(1));
  in().FeedTouch(0, TouchPhase::Began, offAttack);
  world.Frame(1 / 60.f);
  EXPECT_FALSE(events().IsPointerOverElement(0));
  in().FeedTouch(0, TouchPhase::Moved, onLabel);
  world.Frame(1 / 60.f);
  EXPECT_TRUE(events().IsPointerOverElement(0));
}

// A touch that began this frame is over what its press was decided on, even if the button has gone
// since (a press can open a panel, or close the one it was on); the next frame asks again.
TEST_F(UiButtons, ATouchIsOverWhatItWasTakenOnForTheRestOfItsFrame) {
  int asked = 0;
  bool over = false;
  GameObject& button = attack().gameObject();
  attack().AddListener(ButtonMoment::Press, [&] {
    button.SetActive(false);
    over = events().IsPointerOverElement(5);
    ++asked;
  });
  in().FeedTouch(5, TouchPhase::Began, onAttack);
  world.Frame(1 / 60.f);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(over);
  EXPECT_TRUE(events().IsPointerOverElement(5)) << "still the frame the touch began";
  world.Frame(1 / 60.f);
  EXPECT_FALSE(events().IsPointerOverElement(5)) << "held on: hit tested again";
  button.SetActive(true);
  EXPECT_TRUE(events().IsPointerOverElement(5));
  // The release is taken the same way.
  in().FeedTouch(5, TouchPhase::Ended, onAttack);
  world.Frame(1 / 60.f);
  EXPECT_TRUE(events().IsPointerOverElement(5));
  button.SetActive(false);
  EXPECT_TRUE(events().IsPointerOverElement(5)) << "as the release was taken";
}

TEST_F(UiButtons, ScriptsPressButtonsByPathUnderTheSameRules) {
  EXPECT_TRUE(events().ClickButton("Canvas/Attack"));
  EXPECT_EQ(hub(), (std::vector<int>{10, 20, 1}));
  hub().clear();

  EXPECT_TRUE(events().PressButton("Canvas/Attack"));
  EXPECT_TRUE(attack().IsPressed());
  EXPECT_TRUE(events().ReleaseButton("Canvas/Attack"));
  EXPECT_FALSE(events().ReleaseButton("Canvas/Attack")) << "not pressed any more";
  EXPECT_EQ(hub(), (std::vector<int>{10, 20, 1}));
  hub().clear();

  LogCapture log;
  EXPECT_FALSE(events().ClickButton("Canvas/Guard")) << "inactive";
  EXPECT_FALSE(events().ClickButton("Canvas/Attack/Label")) << "no button";
  auto& group = world.Find("Canvas")->AddComponent<CanvasGroup>();
  group.blocksRaycasts = false;
  EXPECT_FALSE(events().ClickButton("Canvas/Attack")) << "a finger could not reach it";
  group.blocksRaycasts = true;
  group.interactable = false;
  EXPECT_FALSE(events().ClickButton("Canvas/Attack"));
  EXPECT_EQ(hub(), (std::vector<int>{}));
  EXPECT_TRUE(log.Contains("Canvas/Guard"));
  EXPECT_TRUE(log.Contains("not interactable"));

  world.Find("Canvas")->transform().Find("Guard")->gameObject().SetActive(true);
  group.interactable = true;
  EXPECT_TRUE(events().ClickButton("Canvas/Guard"));
  EXPECT_EQ(hub(), (std::vector<int>{100}));
}

TEST_F(UiButtons, CodeListenersRunAfterTheBoundCallsAndCanBeRemoved) {
  std::vector<int> seen;
  int id = 0;
  attack().AddClickListener([&] { seen.push_back(hub().size()); });
  id = attack().AddListener(ButtonMoment::Click, [&] {
    seen.push_back(-1);
    attack().RemoveListener(id);  // removing itself while the click runs
  });
  attack().AddListener(ButtonMoment::Press, [&] { seen.push_back(-2); });
  Tap(0, onAttack, onAttack);
  Tap(0, onAttack, onAttack);
  EXPECT_EQ(seen, (std::vector<int>{-2, 3, -1, -2, 6}));
}

TEST(ButtonData, ACallToAnObjectNotInTheFileRefusesTheScene) {
  World world{WorldOptions{BRIO_TEST_DATA "/ui"}};
  LogCapture log;
  EXPECT_FALSE(world.LoadSceneNow("BadCall"));
  EXPECT_TRUE(log.Contains("dangling reference \"Nowhere\"")) << log.All();
}

TEST(ButtonData, ACallWhoseTargetIsGoneIsSkippedWithALogLine) {
  World world{WorldOptions{BRIO_TEST_DATA "/ui"}};
  ASSERT_TRUE(world.LoadSceneNow("Buttons"));
  world.Destroy(*world.Find("Hub"));
  world.Frame(1 / 60.f);
  LogCapture log;
  EXPECT_TRUE(world.GetSystem<EventSystem>().ClickButton("Canvas/Attack"));
  EXPECT_TRUE(log.Contains("is gone")) << log.All();
  EXPECT_EQ(world.Find("Canvas/Attack")->GetComponent<UiTestCounter>()->notes, (std::vector<int>{2}));
}

}  // namespace
}  // namespace engine
