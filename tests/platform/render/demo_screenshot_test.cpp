// The demo scene rendered offscreen by the real GL backend, checked by regions and colours taken
// from the scene itself (where its objects and rectangles fall on screen), never against a golden
// image: drivers may differ in the last bit, not in what is where.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/debug/debug_panels.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/rect_transform.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/offscreen.h"
#include "support/temp_dir.h"

namespace platform::sdl {
namespace {

using namespace engine;

struct Rgb {
  int r = 0, g = 0, b = 0;
  int Sum() const { return r + g + b; }
};

int Distance(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

class DemoScreenshot : public ::testing::Test {
 protected:
  static constexpr int kW = 360, kH = 640;

  static void SetUpTestSuite() {
    world_ = new World();
    ASSERT_TRUE(world_->LoadSceneNow("RenderDemo"));
    renderer_ = OffscreenRenderer::Create(kW, kH).release();
    ASSERT_TRUE(renderer_) << "no OpenGL 3.3 core context (SDL offscreen driver / EGL)";
    renderer_->Attach(*world_);
    for (int i = 0; i < 20; ++i) world_->Frame(1.0f / 60.0f);
    renderer_->Draw(*world_);
    pixels_ = new std::vector<uint8_t>();
    renderer_->ReadPixels(*pixels_);
  }
  static void TearDownTestSuite() {
    delete pixels_;
    delete renderer_;
    delete world_;
  }
  void SetUp() override { ASSERT_TRUE(renderer_); }

  // Screen pixels (bottom-left origin, as the engine counts) to the picture (top row first).
  static Rgb At(float x, float y) {
    const int px = std::clamp(int(x), 0, kW - 1), py = std::clamp(kH - 1 - int(y), 0, kH - 1);
    const size_t i = (size_t(py) * kW + size_t(px)) * 4;
    return {(*pixels_)[i], (*pixels_)[i + 1], (*pixels_)[i + 2]};
  }
  static Vec3 OnScreen(const Vec3& world) { return Camera::Main(*world_)->WorldToScreenPoint(world); }
  static Rect RectOf(const char* path) {
    GameObject* o = world_->Find(path);
    EXPECT_TRUE(o) << path;
    return o ? o->GetComponent<RectTransform>()->ScreenRect() : Rect{};
  }
  template <class Pred>
  static int Count(const Rect& r, Pred pred) {
    int n = 0;
    for (int y = int(r.y); y < int(r.y + r.height); ++y)
      for (int x = int(r.x); x < int(r.x + r.width); ++x) n += pred(At(float(x), float(y)));
    return n;
  }

  static World* world_;
  static OffscreenRenderer* renderer_;
  static std::vector<uint8_t>* pixels_;
};

World* DemoScreenshot::world_ = nullptr;
OffscreenRenderer* DemoScreenshot::renderer_ = nullptr;
std::vector<uint8_t>* DemoScreenshot::pixels_ = nullptr;

TEST_F(DemoScreenshot, TheSkyDarkensTowardsTheTop) {
  const Rgb top = At(kW / 2.0f, kH - 3.0f), lower = At(kW / 2.0f, kH * 0.8f);
  for (Rgb c : {top, lower}) EXPECT_GT(c.b, c.r + 40) << c.r << "," << c.g << "," << c.b;
  EXPECT_LT(top.Sum() + 30, lower.Sum());
}

TEST_F(DemoScreenshot, TheLitBoxStandsInTheMiddleWithFacesOfTwoBrightnesses) {
  const Vec3 crate = world_->Find("Crate")->transform().Position();
  const Vec3 mid = OnScreen(crate);
  EXPECT_NEAR(mid.x, kW / 2.0f, kW * 0.05f);
  EXPECT_NEAR(mid.y, kH / 2.0f, kH * 0.08f);
  const Vec3 right = Camera::Main(*world_)->transform().Right();
  const Rgb left = At(OnScreen(crate - right * 0.18f).x, mid.y),
            rightFace = At(OnScreen(crate + right * 0.18f).x, mid.y);
  for (Rgb c : {left, rightFace}) {
    EXPECT_GT(c.r, 150);
    EXPECT_GT(c.r, c.g + 40);
    EXPECT_GT(c.g, c.b + 20);
  }
  EXPECT_GT(std::abs(left.Sum() - rightFace.Sum()), 15) << "the sun lights the two faces alike";
}

TEST_F(DemoScreenshot, TheTitlesTextIsInkedWithItsOutlineWhereItStands) {
  const Rect title = RectOf("Canvas/Title");
  ASSERT_GT(title.width, 10.0f);
  const int fill = Count(title, [](Rgb c) { return c.r > 200 && c.g > 170 && c.b < 140; });
  const int outline = Count(title, [](Rgb c) { return c.r < 140 && c.r > c.b + 30 && c.g < 80; });
  const float area = title.width * title.height;
  EXPECT_GT(fill, int(area * 0.05f));
  EXPECT_GT(outline, int(area * 0.03f));
  // Nothing yellow just below the text's rectangle: the letters are where the rectangle says.
  const Rect below(title.x, title.y - 24.0f, title.width, 20.0f);
  EXPECT_LT(Count(below, [](Rgb c) { return c.r > 200 && c.g > 170 && c.b < 140; }),
            int(below.width * below.height * 0.01f));
}

TEST_F(DemoScreenshot, FilledBarsStopAtTheirFillEdge) {
  struct Bar {
    const char* path;
    float amount;
    bool fromRight;
    Rgb color;
  } bars[] = {{"Canvas/PlayerBar/Fill", 0.72f, false, {76, 217, 100}},
              {"Canvas/RivalBar/Fill", 0.45f, true, {255, 90, 74}}};
  for (const Bar& bar : bars) {
    const Rect r = RectOf(bar.path);
    const float y = r.y + r.height * 0.5f;
    const float edge = bar.fromRight ? r.x + r.width * (1.0f - bar.amount) : r.x + r.width * bar.amount;
    // Scan across the bar for the last (or first) pixel of the fill's colour.
    float found = -1.0f;
    for (int x = int(r.x) + 1; x < int(r.x + r.width) - 1; ++x) {
      const bool filled = Distance(At(float(x), y), bar.color) < 60;
      if (filled && (found < 0 || !bar.fromRight)) found = float(x);
      if (filled && bar.fromRight) break;
    }
    EXPECT_NEAR(found, bar.fromRight ? edge : edge - 1.0f, 2.0f) << bar.path;
    // The empty part shows the bar's dark back.
    const Rgb empty = At(bar.fromRight ? r.x + 4.0f : r.x + r.width - 4.0f, y);
    EXPECT_LT(empty.Sum(), 150) << bar.path;
  }
}

TEST_F(DemoScreenshot, CamerasKeepToTheirLayersAndTargets) {
  // The shop-layer wall in front of the arena is not drawn by the main camera.
  EXPECT_EQ(Count(Rect(0, 0, kW, kH), [](Rgb c) { return c.r > 200 && c.b > 200 && c.g < 80; }), 0);
  // The portrait camera draws into a render target the interface shows: its clear colour in the
  // corner, the fighter's face in the middle.
  const Rect p = RectOf("Overlay Canvas/PortraitFrame/Portrait");
  const Rgb corner = At(p.x + p.width * 0.08f, p.y + p.height * 0.92f);
  EXPECT_LT(Distance(corner, {43, 53, 80}), 30) << corner.r << "," << corner.g << "," << corner.b;
  const Rgb face = At(p.x + p.width * 0.5f, p.y + p.height * 0.5f);
  EXPECT_GT(Distance(face, {43, 53, 80}), 120);
}

TEST_F(DemoScreenshot, FogAndTheBlobShadow) {
  // The far tower has all but taken the fog's colour.
  const Vec3 tower = OnScreen(world_->Find("FarTower")->transform().Position());
  const Rgb far = At(tower.x, tower.y);
  EXPECT_LT(Distance(far, {198, 211, 232}), Distance(far, {216, 58, 58}));
  EXPECT_LT(Distance(far, {198, 211, 232}), 90);
  // The ring is darker just in front of the brawler's feet, in its shadow, than a metre further.
  const Vec3 feet = world_->Find("BrawlerShadow")->transform().Position();
  const Vec3 inShadow = OnScreen(feet + Vec3(0.0f, 0.0f, -0.3f)), clear = OnScreen(feet + Vec3(0.0f, 0.0f, -1.1f));
  EXPECT_LT(At(inShadow.x, inShadow.y).Sum() * 10, At(clear.x, clear.y).Sum() * 9);
}

// The desktop loop itself, on SDL's offscreen video driver: a window that is never shown, with the
// game view letterboxed inside it, frames run, and the last one saved.
TEST(DesktopRun, RunsFramesAndSavesTheLetterboxedView) {
  testsupport::TempDir dir;
  const std::string shot = dir.Path() + "/desktop.png";
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  DesktopOptions options;
  options.width = 800;  // landscape: the portrait view sits in the middle, bars on both sides
  options.height = 600;
  options.msaa = 0;
  options.frames = 5;
  options.screenshot = shot;
  int frames = 0;
  options.beforeFrame = [&frames](World&) { ++frames; };
  // With the overlay open, the game's panels are drawn every frame.
  options.showOverlay = true;
  int panelDraws = 0;
  const int panel = DebugPanels::Add("Last hub events", [&panelDraws](DebugUi& ui) {
    ui.Text("PlayerHit 2");
    ++panelDraws;
  });
  Vec2 screen;
  const int code = RunDesktop(options, [&](World& world) {
    if (!world.LoadSceneNow("RenderDemo")) return false;
    screen = Vec2(float(world.GetSystem<RenderSystem>().OutputWidth()),
                  float(world.GetSystem<RenderSystem>().OutputHeight()));
    return true;
  });
  DebugPanels::Remove(panel);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(panelDraws, 5);
  EXPECT_EQ(screen, Vec2(338.0f, 600.0f));
  std::ifstream png(shot, std::ios::binary);
  ASSERT_TRUE(png) << shot;
  unsigned char header[24] = {};
  png.read(reinterpret_cast<char*>(header), sizeof header);
  auto be32 = [&](int at) {
    return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
  };
  EXPECT_EQ(be32(16), 338);
  EXPECT_EQ(be32(20), 600);
  // A setup that refuses ends the run at once.
  EXPECT_EQ(RunDesktop(options, [](World&) { return false; }), 1);
}

// Events as SDL delivers them reach the engine's input: keys, controller buttons as keys, the mouse
// as finger 0 in game-view pixels, and a minimise that pauses, releases everything and resumes.
TEST(DesktopRun, EventsReachTheInputAndHidingPauses) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  DesktopOptions options;
  options.width = 800;
  options.height = 600;
  options.msaa = 0;
  options.frames = 6;
  std::vector<bool> pauses;
  options.paused = [&pauses](bool on) { pauses.push_back(on); };
  int f = 0;
  bool heldThen = false, controllerThen = false, releasedAfter = false;
  Vec2 finger(-1.0f);
  options.beforeFrame = [&](World& world) {
    InputSystem& input = world.GetSystem<InputSystem>();
    ++f;
    SDL_Event e{};
    if (f == 1) {
      e.type = SDL_KEYDOWN;
      e.key.keysym.sym = SDLK_x;
      SDL_PushEvent(&e);
      e = SDL_Event{};
      e.type = SDL_CONTROLLERBUTTONDOWN;
      e.cbutton.button = SDL_CONTROLLER_BUTTON_B;
      SDL_PushEvent(&e);
      e = SDL_Event{};
      e.type = SDL_MOUSEBUTTONDOWN;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = 400;
      e.button.y = 300;
      SDL_PushEvent(&e);
    } else if (f == 3) {
      heldThen = input.GetKey(Key::X);
      controllerThen = input.GetKey(Key::O);
      if (const Touch* t = input.FindTouch(0)) finger = t->position;
      for (Uint8 what : {Uint8(SDL_WINDOWEVENT_MINIMIZED), Uint8(SDL_WINDOWEVENT_RESTORED)}) {
        e = SDL_Event{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
      }
    } else if (f == 6) {
      // The pause is handled in frame 4's events: the keys went up, the finger was cancelled.
      releasedAfter = !input.GetKey(Key::X) && !input.GetKey(Key::O) && input.FindTouch(0) == nullptr;
    }
  };
  EXPECT_EQ(RunDesktop(options, [](World&) { return true; }), 0);
  EXPECT_TRUE(heldThen);
  EXPECT_TRUE(controllerThen);
  // The window's middle is the game view's middle column: 800 x 600 shows a 338 x 600 view at x 231.
  EXPECT_EQ(finger, Vec2(400.0f - 231.0f, 300.0f));
  EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
  EXPECT_TRUE(releasedAfter);
}

TEST(DesktopRun, TheViewIsLetterboxedBetweenPhoneShapes) {
  struct Case {
    int w, h;
    ViewRect view;
  } cases[] = {
      {540, 960, {0, 0, 540, 960}},       // 9:16 exactly
      {1920, 1080, {656, 0, 608, 1080}},  // landscape: bars left and right
      {450, 1050, {0, 0, 450, 1050}},     // a tall phone (9:21)
      {300, 1000, {0, 150, 300, 700}},    // taller than any phone: bars above and below
      {0, 0, {0, 0, 1, 1}},               // minimised
  };
  for (const Case& c : cases) {
    const ViewRect v = LetterboxView(c.w, c.h);
    EXPECT_EQ(v.x, c.view.x) << c.w << "x" << c.h;
    EXPECT_EQ(v.y, c.view.y) << c.w << "x" << c.h;
    EXPECT_EQ(v.width, c.view.width) << c.w << "x" << c.h;
    EXPECT_EQ(v.height, c.view.height) << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace platform::sdl
