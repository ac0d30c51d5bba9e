// The SDL event translation on its own, as any SDL loop would use it: keys and controller buttons
// into the engine's keys, the loop's own keys kept out of the game, the mouse and touch fingers in
// game-view pixels with small finger ids, and window events as the loop's actions.
#include "platform/sdl/sdl_input.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/input/input.h"

namespace platform::sdl {
namespace {

using namespace engine;
using Action = SdlInput::Action;

class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An 800 x 600 window whose game view (338 x 600) starts 231 pixels in; a 2x high-DPI drawable.
    in.SetLayout(800, 600, 1600, 1200, 462, 0);
  }
  Action Key(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return in.Translate(e, input());
  }
  Action Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return in.Translate(e, input());
  }
  Action Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return in.Translate(e, input());
  }
  InputSystem& input() { return world.GetSystem<InputSystem>(); }
  void Frame() { world.Frame(1.0f / 60.0f); }

  World world;
  SdlInput in;
};

TEST_F(SdlInputTest, KeysReachTheGameButTheLoopsOwnKeysAndRepeatsDoNot) {
  EXPECT_EQ(Key(SDLK_x, true), Action::None);
  EXPECT_EQ(Key(SDLK_x, true, /*repeat=*/true), Action::None);
  EXPECT_EQ(Key(SDLK_F1, true), Action::ToggleOverlay);
  EXPECT_EQ(Key(SDLK_F11, true), Action::ToggleFullscreen);
  EXPECT_EQ(Key(SDLK_F12, true), Action::Screenshot);
  EXPECT_EQ(Key(SDLK_F12, false), Action::None);
  Frame();
  EXPECT_TRUE(input().GetKey(Key::X));
  EXPECT_FALSE(input().GetKey(Key::F1));
  EXPECT_FALSE(input().GetKey(Key::F12));
  EXPECT_EQ(KeyFromSdl(SDLK_RETURN), Key::Enter);
  EXPECT_EQ(KeyFromSdl(SDLK_KP_ENTER), Key::Enter);
  EXPECT_EQ(KeyFromSdl(SDLK_CAPSLOCK), Key::None);
  const ControllerKeys keys;
  EXPECT_EQ(KeyFromControllerButton(SDL_CONTROLLER_BUTTON_A, keys), Key::X);
  EXPECT_EQ(KeyFromControllerButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, keys), Key::Space);
  EXPECT_EQ(KeyFromControllerButton(SDL_CONTROLLER_BUTTON_START, keys), Key::Enter);
}

TEST_F(SdlInputTest, FingersGetSmallIdsAndLandInGameViewPixels) {
  EXPECT_EQ(in.ToView(400.0f, 300.0f), Vec2(800.0f - 462.0f, 600.0f));
  Finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f);
  Finger(SDL_FINGERDOWN, 91, 0.5f, 0.25f);
  Frame();
  ASSERT_EQ(input().TouchCount(), 2);
  EXPECT_EQ(input().GetTouch(0).fingerId, 1);
  EXPECT_EQ(input().GetTouch(1).fingerId, 2);
  EXPECT_EQ(input().GetTouch(1).position, Vec2(800.0f - 462.0f, 900.0f));
  Finger(SDL_FINGERUP, 77, 0.5f, 0.5f);
  Finger(SDL_FINGERDOWN, 55, 0.1f, 0.1f);  // takes the freed id
  Frame();
  Frame();
  ASSERT_NE(input().FindTouch(1), nullptr);
  EXPECT_EQ(input().FindTouch(1)->startPosition, in.ToView(80.0f, 60.0f));
}

TEST_F(SdlInputTest, WindowEventsBecomeTheLoopsActionsAndALostFocusReachesTheGame) {
  Key(SDLK_SPACE, true);
  Frame();
  ASSERT_TRUE(input().GetKey(Key::Space));
  EXPECT_EQ(Window(SDL_WINDOWEVENT_FOCUS_LOST), Action::FocusLost);
  Frame();
  EXPECT_TRUE(input().FocusLost());
  EXPECT_FALSE(input().GetKey(Key::Space)) << "a key held when the focus went stays down";
  Frame();
  EXPECT_FALSE(input().FocusLost()) << "reported for one frame";
  EXPECT_EQ(Window(SDL_WINDOWEVENT_MINIMIZED), Action::Hidden);
  EXPECT_EQ(Window(SDL_WINDOWEVENT_RESTORED), Action::Shown);
  EXPECT_EQ(Window(SDL_WINDOWEVENT_SIZE_CHANGED), Action::Resized);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_EQ(in.Translate(quit, input()), Action::Quit);
}

}  // namespace
}  // namespace platform::sdl
