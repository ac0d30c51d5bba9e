// The GL backend drawing real frames offscreen, checked by regions and colours (never against a
// golden image): the sky gradient, lit and unlit meshes, fog, layers, shadows, particles.
#include "platform/sdl/offscreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace platform::sdl {
namespace {

using namespace engine;

struct Pixel {
  int r, g, b;
};

class Offscreen : public ::testing::Test {
 protected:
  static constexpr int kW = 360, kH = 640;
  void SetUp() override {
    renderer = OffscreenRenderer::Create(kW, kH);
    ASSERT_TRUE(renderer) << "no OpenGL 3.3 core context (SDL offscreen driver / EGL)";
    renderer->Attach(world);
  }
  void Shoot(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Frame(1.0f / 60.0f);
    renderer->Draw(world);
    renderer->ReadPixels(pixels);
  }
  // x, y from the top-left, as in the image.
  Pixel At(int x, int y) const {
    const size_t i = (size_t(y) * kW + size_t(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  World world;
  std::unique_ptr<OffscreenRenderer> renderer;
  std::vector<uint8_t> pixels;
};

TEST_F(Offscreen, SkyGradientAndALitBox) {
  GameObject& cam = world.CreateObject("Cam");
  cam.transform().SetPosition(Vec3(0, 1, -5));
  cam.AddComponent<Camera>();
  GameObject& sun = world.CreateObject("Sun");
  sun.transform().SetEulerAngles(Vec3(50, 30, 0));
  sun.AddComponent<Light>();
  GameObject& box = world.CreateObject("Box");
  box.transform().SetPosition(Vec3(0, 1, 0));
  box.AddComponent<MeshRenderer>().color = Color(0.9f, 0.1f, 0.1f);
  Shoot();
  renderer->SavePng("/tmp/offscreen_test.png");
  const Pixel top = At(kW / 2, 2), mid = At(kW / 2, kH / 2);
  EXPECT_GT(mid.r, 120);
  EXPECT_LT(mid.g, 60);
  EXPECT_GT(top.b, top.r);
}

TEST_F(Offscreen, InterfaceTextAndFill) {
  GameObject& cam = world.CreateObject("Cam");
  cam.AddComponent<Camera>().clearFlags = CameraClear::SolidColor;
  GameObject& canvas = world.CreateObject("Canvas");
  canvas.AddComponent<RectTransform>();
  canvas.AddComponent<Canvas>();
  GameObject& t = world.CreateObject("Title", &canvas.transform());
  auto& rt = t.AddComponent<RectTransform>();
  rt.sizeDelta = Vec2(1000, 300);
  Text& text = t.AddComponent<Text>();
  text.text = "PERFECT! Ağır 123";
  text.fontSize = 120;
  text.outlineWidth = 10;
  text.color = Color(1, 0.9f, 0.2f);
  GameObject& b = world.CreateObject("Bar", &canvas.transform());
  auto& brt = b.AddComponent<RectTransform>();
  brt.anchoredPosition = Vec2(0, -500);
  brt.sizeDelta = Vec2(800, 80);
  Image& bar = b.AddComponent<Image>();
  bar.type = ImageType::Filled;
  bar.fillMethod = FillMethod::Horizontal;
  bar.fillAmount = 0.4f;
  bar.color = Color(0.2f, 0.9f, 0.3f);
  GameObject& s = world.CreateObject("Star", &canvas.transform());
  auto& srt = s.AddComponent<RectTransform>();
  srt.anchoredPosition = Vec2(0, 500);
  srt.sizeDelta = Vec2(300, 300);
  Image& star = s.AddComponent<Image>();
  star.sprite = "builtin/heart";
  star.type = ImageType::Filled;
  star.fillAmount = 0.7f;
  Shoot();
  renderer->SavePng("/tmp/offscreen_ui.png");
}

// Blob shadows on a white ground, seen from above: all of a pass's shadows are one instanced call,
// yet each darkens the ground under its own object, and the ground between them stays white.
TEST_F(Offscreen, BlobShadowsDrawAsOneCallEachUnderItsObject) {
  GameObject& cam = world.CreateObject("Cam");
  cam.transform().SetPosition(Vec3(0, 10, 0));
  cam.transform().SetEulerAngles(Vec3(90, 0, 0));
  Camera& camera = cam.AddComponent<Camera>();
  camera.clearFlags = CameraClear::SolidColor;
  camera.backgroundColor = Color(0, 0, 1);
  GameObject& ground = world.CreateObject("Ground");
  MeshRenderer& plane = ground.AddComponent<MeshRenderer>();
  plane.mesh = "Plane";
  plane.size = Vec3(20, 1, 20);
  plane.unlit = true;
  const float xs[] = {-2.0f, 0.0f, 2.0f};
  for (int i = 0; i < 3; ++i) {
    GameObject& o = world.CreateObject("Caster" + std::to_string(i));
    o.transform().SetPosition(Vec3(xs[i], 0, 0));
    BlobShadow& b = o.AddComponent<BlobShadow>();
    b.radius = Vec2(0.5f);
    b.opacity = 0.6f;
  }
  Shoot();
  EXPECT_EQ(renderer->Stats().shadowDraws, 1);
  EXPECT_EQ(renderer->Stats().drawCalls, 2);  // the ground, the shadows
  for (int i = 0; i < 3; ++i) {
    const Vec3 screen = camera.WorldToScreenPoint(Vec3(xs[i], 0, 0));
    const Pixel p = At(int(screen.x), kH - 1 - int(screen.y));
    EXPECT_LT(p.r, 160) << "shadow " << i;
    EXPECT_NEAR(p.r, p.b, 2) << "shadow " << i;  // grey: dark over white
  }
  const Vec3 between = camera.WorldToScreenPoint(Vec3(1.0f, 0, 0));
  EXPECT_GT(At(int(between.x), kH - 1 - int(between.y)).r, 240);
}

// A row of boxes in four colours (a crowd) and a sphere between them: the boxes are one instanced
// call, yet each box shows its own colour in its own place; the sphere is a call of its own.
TEST_F(Offscreen, RepeatedMeshesDrawAsOneCallEachInItsOwnColourAndPlace) {
  GameObject& cam = world.CreateObject("Cam");
  cam.transform().SetPosition(Vec3(0, 0, -10));
  Camera& camera = cam.AddComponent<Camera>();
  camera.clearFlags = CameraClear::SolidColor;
  camera.backgroundColor = Color(0, 0, 0);
  const Color colours[] = {Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1), Color(1, 1, 0)};
  for (int i = 0; i < 8; ++i) {
    GameObject& box = world.CreateObject("Fan" + std::to_string(i));
    box.transform().SetPosition(Vec3(-2.8f + 0.8f * float(i), -2.0f, 0));
    MeshRenderer& r = box.AddComponent<MeshRenderer>();
    r.size = Vec3(0.6f);
    r.color = colours[i % 4];
    r.unlit = true;
  }
  GameObject& ball = world.CreateObject("Ball");
  ball.transform().SetPosition(Vec3(0, 2, 0));
  MeshRenderer& sphere = ball.AddComponent<MeshRenderer>();
  sphere.mesh = "Sphere";
  sphere.unlit = true;
  Shoot();
  renderer->SavePng("/tmp/offscreen_crowd.png");
  EXPECT_EQ(renderer->Stats().drawCalls, 2);
  // Each box's centre, in the image: the view is 10 m away with the default field of view.
  for (int i = 0; i < 8; ++i) {
    const Vec3 screen = camera.WorldToScreenPoint(Vec3(-2.8f + 0.8f * float(i), -2.0f, 0));
    const Pixel p = At(int(screen.x), kH - 1 - int(screen.y));
    const Color& c = colours[i % 4];
    EXPECT_EQ(p.r > 128, c.r > 0.5f) << "box " << i;
    EXPECT_EQ(p.g > 128, c.g > 0.5f) << "box " << i;
    EXPECT_EQ(p.b > 128, c.b > 0.5f) << "box " << i;
  }
  const Vec3 ballOnScreen = camera.WorldToScreenPoint(Vec3(0, 2, 0));
  const Pixel white = At(int(ballOnScreen.x), kH - 1 - int(ballOnScreen.y));
  EXPECT_GT(white.r + white.g + white.b, 600);
}

// The game's anti-aliasing setting (Time::antiAliasing) multisamples the offscreen target: a box
// turned on its corner, unlit white on the plain background, gets blended pixels along its slanted
// edges, where without samples every pixel is one colour or the other.
TEST_F(Offscreen, TheAntiAliasingSettingSmoothsSlantedEdges) {
  GameObject& cam = world.CreateObject("Cam");
  cam.transform().SetPosition(Vec3(0, 0, -4));
  Camera& camera = cam.AddComponent<Camera>();
  camera.clearFlags = CameraClear::SolidColor;
  camera.backgroundColor = Color(0, 0, 0);
  GameObject& box = world.CreateObject("Box");
  box.transform().SetEulerAngles(Vec3(0, 0, 30));
  MeshRenderer& mesh = box.AddComponent<MeshRenderer>();
  mesh.color = Color(1, 1, 1);
  mesh.unlit = true;
  auto blended = [&] {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) n += At(x, y).g > 40 && At(x, y).g < 215;
    return n;
  };
  Shoot();
  const int without = blended();
  EXPECT_EQ(renderer->Samples(), 0);
  world.time().antiAliasing = 4;
  Shoot();
  EXPECT_GT(renderer->Samples(), 1);
  const int with = blended();
  EXPECT_LT(without, 20);
  EXPECT_GT(with, 200) << "without " << without;
  world.time().antiAliasing = 0;  // and back off
  Shoot();
  EXPECT_EQ(renderer->Samples(), 0);
  EXPECT_EQ(blended(), without);
}

}  // namespace
}  // namespace platform::sdl
