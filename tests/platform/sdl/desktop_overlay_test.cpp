// The desktop loop's own keys and the overlay, on SDL's offscreen driver: F12 saves what the player
// sees (the whole window with the overlay when it is open, the game view alone otherwise), the game
// stands still while the overlay has the focus (a window of it was opened or clicked, or the mouse
// is over it) until a click on the game takes it back, a lost focus reaches the game's input, and the
// overlay's time-scale slider goes through the handler the game sets.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/debug/debug_panels.h"
#include "engine/input/input.h"
#include "platform/sdl/desktop.h"
#include "support/temp_dir.h"

namespace platform::sdl {
namespace {

using namespace engine;

void Push(Uint32 type, SDL_Keycode key = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

// Width and height of a PNG file.
std::pair<int, int> PngSize(const std::string& path) {
  std::ifstream png(path, std::ios::binary);
  unsigned char h[24] = {};
  png.read(reinterpret_cast<char*>(h), sizeof h);
  auto be32 = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
  return {be32(16), be32(20)};
}

DesktopOptions Window(int frames) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  DesktopOptions o;
  o.width = 800;  // landscape: a 338 x 600 game view in the middle
  o.height = 600;
  o.msaa = 0;
  o.vsync = false;
  o.frames = frames;
  return o;
}

TEST(DesktopKeys, F12SavesTheViewAloneOrTheWholeWindowWithTheOverlay) {
  testsupport::TempDir dir;
  char was[4096] = {};
  ASSERT_TRUE(getcwd(was, sizeof was));
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);  // F12 writes into the working folder
  for (bool overlay : {false, true}) {
    for (const auto& f : std::filesystem::directory_iterator(dir.Path())) std::filesystem::remove(f.path());
    DesktopOptions o = Window(4);
    o.showOverlay = overlay;
    o.beforeFrame = [](World& w) {
      if (w.time().frameCount == 1) Push(SDL_KEYDOWN, SDLK_F12);
    };
    EXPECT_EQ(RunDesktop(o, [](World&) { return true; }), 0);
    std::vector<std::string> shots;
    for (const auto& f : std::filesystem::directory_iterator(dir.Path())) shots.push_back(f.path().string());
    ASSERT_EQ(shots.size(), 1u) << "overlay " << overlay;
    EXPECT_EQ(PngSize(shots[0]), overlay ? std::make_pair(800, 600) : std::make_pair(338, 600));
  }
  ASSERT_EQ(chdir(was), 0);
}

TEST(DesktopKeys, TheGameStandsStillWhileTheOverlayHasTheFocusAndHearsOfALostFocus) {
  DesktopOptions o = Window(40);
  o.showOverlay = true;
  double before = -1.0, after = -1.0, afterLeaving = -1.0;
  bool focusLost = false;
  o.beforeFrame = [&](World& w) {
    SDL_Event e{};
    const int64_t f = w.time().frameCount;
    if (f == 5) {
      e.type = SDL_MOUSEMOTION;  // over the overlay's frame window (top-left)
      e.motion.x = 60;
      e.motion.y = 60;
      SDL_PushEvent(&e);
    } else if (f == 10) {
      before = w.time().unscaledTime;
    } else if (f == 20) {
      after = w.time().unscaledTime;
      // A click on the game takes the focus back from the overlay's windows.
      for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
        e = SDL_Event{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 400;
        e.button.y = 500;
        SDL_PushEvent(&e);
      }
    } else if (f == 30) {
      afterLeaving = w.time().unscaledTime;
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
      SDL_PushEvent(&e);
    } else if (f > 30) {
      focusLost = focusLost || w.GetSystem<InputSystem>().FocusLost();
    }
  };
  EXPECT_EQ(RunDesktop(o, [](World&) { return true; }), 0);
  EXPECT_GE(before, 0.0);
  EXPECT_EQ(after, before) << "time went on under the overlay";
  EXPECT_GT(afterLeaving, after) << "time stayed still after the mouse left the overlay";
  EXPECT_TRUE(focusLost);
}

TEST(DebugPanelsTimeScale, TheSliderGoesThroughTheHandlerOrNowhere) {
  EXPECT_FALSE(DebugPanels::RequestTimeScale(0.5f));
  std::vector<float> asked;
  DebugPanels::SetTimeScaleHandler([&](float s) { asked.push_back(s); });
  EXPECT_TRUE(DebugPanels::RequestTimeScale(0.5f));
  DebugPanels::SetTimeScaleHandler({});
  EXPECT_FALSE(DebugPanels::HasTimeScaleHandler());
  EXPECT_EQ(asked, std::vector<float>{0.5f});
}

}  // namespace
}  // namespace platform::sdl
