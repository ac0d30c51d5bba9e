// Keys acting as fingers: on the buttons they sit on, several at once, and as a tap on the arena.
#include "game/ui/key_shortcut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace game {
namespace {

// Feeds key events into the input system and checks the touches that KeyShortcut makes of them,
// either on a button or at a fixed point of the screen. A test makes its shortcuts, runs one
// frame, then alternates key events with a few frames, because a key takes effect as the world
// steps. Button listeners append their name with "down" or "up" to one shared list, so the order
// of presses across several buttons can be compared.
std::vector<std::string>* gPresses = nullptr;

class KeyShortcutTest : public ::testing::Test {
 protected:
  void SetUp() override { gPresses = &presses; }
  void TearDown() override { gPresses = nullptr; }

  engine::GameObject& MakeButton(const char* name, float x, const char* key) {
    engine::GameObject& o = world.CreateObject(name, &canvas.transform());
    auto& rect = o.AddComponent<engine::RectTransform>();
    // With anchors and pivot at zero, x is the button's left edge: one at 100 spans 100 to 300 and
    // one at 600 spans 600 to 800, so their touches cannot hit each other's button.
    rect.anchorMin = rect.anchorMax = rect.pivot = engine::Vec2(0.0f);
    rect.anchoredPosition = {x, 100.0f};
    rect.sizeDelta = {200.0f, 200.0f};
    o.AddComponent<engine::Image>();
    auto& button = o.AddComponent<engine::Button>();
    // The listeners capture this copy by value, so they do not depend on the caller's pointer
    // after MakeButton returns.
    const std::string n = name;
    button.AddListener(engine::ButtonMoment::Press, [this, n] { presses.push_back(n + " down"); });
    button.AddListener(engine::ButtonMoment::Release, [this, n] { presses.push_back(n + " up"); });
    auto& shortcut = o.AddComponent<KeyShortcut>();
    shortcut.key = key;
    shortcut.OnCreate();  // the key was set after the object was created
    return o;
  }
  void Key(engine::Key k, bool down) { world.GetSystem<engine::InputSystem>().FeedKey(k, down); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0f / 60.0f);
  }

  engine::World world;
  engine::GameObject& canvasObject = world.CreateObject("Canvas");
  engine::RectTransform& canvasRect = canvasObject.AddComponent<engine::RectTransform>();
  engine::Canvas& canvas = canvasObject.AddComponent<engine::Canvas>();
  std::vector<std::string> presses;
};

TEST_F(KeyShortcutTest, KeysPressTheirButtonsLikeFingersAndCanBeHeldTogether) {
  MakeButton("Defence", 100.0f, "LeftShift");
  MakeButton("X", 600.0f, "J");
  Frames(1);

  Key(engine::Key::LeftShift, true);
  Frames(3);
  Key(engine::Key::J, true);
  Frames(3);
  // J is let go while LeftShift is still down; its release must end only its own touch and leave
  // Defence pressed.
  Key(engine::Key::J, false);
  Frames(3);
  Key(engine::Key::LeftShift, false);
  Frames(3);
  EXPECT_EQ(presses, (std::vector<std::string>{"Defence down", "X down", "X up", "Defence up"}));
}

// A key pressed and let go between two frames (a quick tap on a fast keyboard) presses and releases
// its button as a quick finger would; before, it was lost because the key was never held at a frame.
TEST_F(KeyShortcutTest, AKeyTappedBetweenTwoFramesStillPressesItsButton) {
  MakeButton("X", 600.0f, "J");
  Frames(1);
  // The second round shows that the first tap leaves nothing held that would block the next press.
  for (int tap = 0; tap < 2; ++tap) {
    Key(engine::Key::J, true);
    Key(engine::Key::J, false);
    Frames(3);
  }
  EXPECT_EQ(presses, (std::vector<std::string>{"X down", "X up", "X down", "X up"}));
}

TEST_F(KeyShortcutTest, AKeyOnAnObjectWithoutARectangleTapsTheScreenAtItsPoint) {
  engine::GameObject& tapper = world.CreateObject("BeginKey");
  auto& shortcut = tapper.AddComponent<KeyShortcut>();
  shortcut.key = "Space";
  shortcut.canvasPoint = {540.0f, 1100.0f};
  shortcut.OnCreate();
  Frames(1);

  auto& input = world.GetSystem<engine::InputSystem>();
  Key(engine::Key::Space, true);
  Frames(2);
  ASSERT_EQ(input.TouchCount(), 1);
  // The shortcut's point is in canvas units and touches are in screen pixels, so the expected
  // value goes through the same conversion.
  const engine::Vec2 expected = world.GetSystem<engine::EventSystem>().CanvasToScreen({540.0f, 1100.0f});
  EXPECT_EQ(input.GetTouch(0).position, expected);
  // A touch is in Began only in its first frame, so seeing it after two frames means that the
  // touch appears one frame after the key is read.
  EXPECT_EQ(input.GetTouch(0).phase, engine::TouchPhase::Began);
  Key(engine::Key::Space, false);
  Frames(2);
  // A touch in its Ended frame is still counted, which is why the count is 1 after the release.
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, engine::TouchPhase::Ended);
  EXPECT_TRUE(presses.empty());
}

TEST_F(KeyShortcutTest, AButtonThatGoesAwayWhileItsKeyIsHeldIsReleased) {
  engine::GameObject& x = MakeButton("X", 600.0f, "J");
  Frames(1);
  Key(engine::Key::J, true);
  Frames(3);
  // The key stays down throughout, so only the button's deactivation can end the touch; three
  // frames leave room for the Ended frame to pass before the count is read.
  x.SetActive(false);
  Frames(3);
  EXPECT_EQ(world.GetSystem<engine::InputSystem>().TouchCount(), 0);
  EXPECT_EQ(presses.front(), "X down");
}

}  // namespace
}  // namespace game
