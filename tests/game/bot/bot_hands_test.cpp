// The bot's fingers on the real input and interface: a press lands on the named button as a finger
// on the screen would, a covered or missing button cannot be reached, and the open screen is found
// around the panels.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "game/bot/player_bot.h"

namespace game {
namespace {

using engine::Vec2;

class BotHandsTest : public ::testing::Test {
 protected:
  BotHandsTest() {
    canvas = &world.CreateObject("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    x = &AddButton("X", {700, 300, 200, 200});
    defence = &AddButton("Defence", {100, 300, 200, 200});
    x->AddListener(engine::ButtonMoment::Press, [this] { notes.push_back("X down"); });
    x->AddListener(engine::ButtonMoment::Click, [this] { notes.push_back("X click"); });
    defence->AddListener(engine::ButtonMoment::Press, [this] { notes.push_back("guard up"); });
    defence->AddListener(engine::ButtonMoment::Release, [this] { notes.push_back("guard down"); });
  }
  engine::Button& AddButton(const char* name, engine::Rect r) {
    engine::GameObject& o = AddImage(name, r);
    return o.AddComponent<engine::Button>();
  }
  engine::GameObject& AddImage(const char* name, engine::Rect r) {
    engine::GameObject& o = world.CreateObject(name, &canvas->transform());
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = Vec2(0.0f);
    rt.anchoredPosition = {r.x, r.y};
    rt.sizeDelta = {r.width, r.height};
    o.AddComponent<engine::Image>();
    return o;
  }
  void Frame() { world.Frame(1.0f / 60.0f); }

  engine::World world;
  engine::GameObject* canvas;
  engine::Button* x;
  engine::Button* defence;
  std::vector<std::string> notes;
};

TEST_F(BotHandsTest, PressesReachTheNamedButtonsThroughTheTouchFeed) {
  EngineBotHands hands(world);
  ASSERT_TRUE(hands.CanReach(BotControl::AttackX));
  ASSERT_TRUE(hands.CanReach(BotControl::Guard));
  EXPECT_FALSE(hands.CanReach(BotControl::AttackO)) << "no \"O\" in this interface";

  hands.Press(BotControl::Guard);
  Frame();
  hands.Press(BotControl::AttackX);  // a second finger while the guard is held
  Frame();
  const engine::InputSystem& input = world.GetSystem<engine::InputSystem>();
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);
  EXPECT_EQ(input.GetTouch(1).fingerId, 1);
  hands.Release(BotControl::AttackX);
  Frame();
  hands.Release(BotControl::Guard);
  Frame();
  EXPECT_EQ(notes, (std::vector<std::string>{"guard up", "X down", "X click", "guard down"}));

  hands.Press(BotControl::AttackX);
  Frame();
  EXPECT_EQ(input.GetTouch(0).fingerId, 0) << "a lone tap is finger 0 again";
}

TEST_F(BotHandsTest, ACoveredOrSwitchedOffButtonCannotBeReached) {
  EngineBotHands hands(world);
  engine::GameObject& cover = AddImage("Shadow", {0, 0, 1080, 1920});
  EXPECT_FALSE(hands.CanReach(BotControl::AttackX)) << "a panel drawn over the button takes the touch";
  EXPECT_FALSE(hands.CanReach(BotControl::Screen));
  cover.SetActive(false);
  x->interactable = false;
  EXPECT_FALSE(hands.CanReach(BotControl::AttackX));
  x->interactable = true;
  x->gameObject().SetActive(false);
  EXPECT_FALSE(hands.CanReach(BotControl::AttackX));
  hands.Press(BotControl::AttackX);  // nothing to press: no finger goes down
  Frame();
  EXPECT_EQ(world.GetSystem<engine::InputSystem>().TouchCount(), 0);
}

// The buttons are found by name among the objects the scene has now: one created, renamed or
// destroyed after the last look is seen.
TEST_F(BotHandsTest, AButtonCreatedRenamedOrDestroyedIsSeen) {
  EngineBotHands hands(world);
  ASSERT_FALSE(hands.CanReach(BotControl::AttackO));
  engine::Button& o = AddButton("O", {400, 800, 200, 200});
  EXPECT_TRUE(hands.CanReach(BotControl::AttackO)) << "created after the first look";
  o.gameObject().SetName("Circle");
  EXPECT_FALSE(hands.CanReach(BotControl::AttackO)) << "renamed away";
  x->gameObject().SetName("O");
  EXPECT_TRUE(hands.CanReach(BotControl::AttackO)) << "renamed to it";
  EXPECT_FALSE(hands.CanReach(BotControl::AttackX));
  world.Destroy(x->gameObject());
  Frame();
  EXPECT_FALSE(hands.CanReach(BotControl::AttackO)) << "destroyed";
  ASSERT_TRUE(hands.CanReach(BotControl::Guard));
}

TEST_F(BotHandsTest, TheOpenScreenIsASpotNoElementCovers) {
  EngineBotHands hands(world);
  AddImage("Middle", {300, 900, 480, 600});  // covers the first spots it would try
  ASSERT_TRUE(hands.CanReach(BotControl::Screen));
  hands.Press(BotControl::Screen);
  Frame();
  const engine::Touch& t = world.GetSystem<engine::InputSystem>().GetTouch(0);
  EXPECT_EQ(world.GetSystem<engine::EventSystem>().Raycast(t.position), nullptr);
  EXPECT_TRUE(notes.empty());
}

}  // namespace
}  // namespace game
