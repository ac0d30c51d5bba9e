// The frame description the render system builds: camera order and draw moments, what each camera
// sees (layers, view, active and enabled), sorting, lighting snapshots, limbs on bones from data,
// camera conversions, and a steady frame that allocates nothing.
#include "engine/render/render_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/core/builder.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/scene_lighting.h"
#include "support/alloc_counter.h"
#include "support/load_field.h"

namespace engine {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Notes the draw moments of the camera it sits beside, and can run a hook in each.
struct DrawProbe : Component {
  std::vector<std::string>* log = nullptr;
  std::string name;
  std::function<void(Camera&)> pre, post;
  void OnCameraPreDraw(Camera& c) override {
    if (log) log->push_back(name + ".pre:" + c.gameObject().Name());
    if (pre) pre(c);
  }
  void OnCameraPostDraw(Camera& c) override {
    if (log) log->push_back(name + ".post:" + c.gameObject().Name());
    if (post) post(c);
  }
};

// Camera moments are called only on types with one of their own (either of the two will do).
struct PostOnly : Component {
  void OnCameraPostDraw(Camera&) override {}
};
static_assert(!(EmptyMomentsOf<DrawProbe>() & kCameraDrawMoments));
static_assert(!(EmptyMomentsOf<PostOnly>() & kCameraDrawMoments));
static_assert(EmptyMomentsOf<Camera>() & kCameraDrawMoments);

class RenderFixture : public ::testing::Test {
 protected:
  RenderFixture() { world.GetSystem<RenderSystem>().SetOutputSize(400, 800); }

  Camera& AddCamera(const std::string& name, Vec3 pos = Vec3(0, 1, -10), float depth = 0.0f) {
    GameObject& o = world.CreateObject(name);
    o.transform().SetPosition(pos);
    Camera& c = o.AddComponent<Camera>();
    c.depth = depth;
    return c;
  }
  MeshRenderer& AddBox(const std::string& name, Vec3 pos, int layer = 0) {
    GameObject& o = world.CreateObject(name);
    o.SetLayer(layer);
    o.transform().SetPosition(pos);
    return o.AddComponent<MeshRenderer>();
  }
  const RenderFrame& Frame() {
    world.Frame(kDt);
    return world.GetSystem<RenderSystem>().Frame();
  }
  // Names of the objects drawn in pass p, opaque then transparent, by matching positions.
  std::vector<float> DrawnX(const RenderFrame& f, size_t p) {
    std::vector<float> xs;
    const CameraPass& pass = f.passes.at(p);
    for (uint32_t i = 0; i < pass.opaque.count + pass.transparent.count; ++i)
      xs.push_back(f.items[pass.opaque.first + i].model[3].x);
    return xs;
  }

  World world;
  std::vector<std::string> log;
};

TEST_F(RenderFixture, CamerasDrawByDepthWithTheirMomentsAroundEachPass) {
  Camera& front = AddCamera("Front", Vec3(0, 1, -10), 5.0f);
  Camera& back = AddCamera("Back", Vec3(0, 1, -10), -1.0f);
  for (Camera* c : {&front, &back}) {
    auto& p = c->gameObject().AddComponent<DrawProbe>();
    p.log = &log;
    p.name = c->gameObject().Name();
  }
  // A component elsewhere hears nothing.
  auto& stray = world.CreateObject("Stray").AddComponent<DrawProbe>();
  stray.log = &log;
  const RenderFrame& f = Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"Back.pre:Back", "Back.post:Back", "Front.pre:Front", "Front.post:Front"}));
  ASSERT_EQ(f.passes.size(), 2u);
  EXPECT_EQ(f.passes[0].clear, back.clearFlags);
}

TEST_F(RenderFixture, WhatAPreDrawMomentChangesHoldsForThatPassOnly) {
  RenderSettingsOf(world).fog = true;
  Camera& fogless = AddCamera("Fogless", Vec3(0, 1, -10), 1.0f);
  AddCamera("Main", Vec3(0, 1, -10), 0.0f);
  // The fogless camera's pattern: save the switch, turn fog off, restore it after.
  bool saved = false;
  auto& p = fogless.gameObject().AddComponent<DrawProbe>();
  p.pre = [&](Camera&) {
    saved = RenderSettingsOf(world).fog;
    RenderSettingsOf(world).fog = false;
  };
  p.post = [&](Camera&) { RenderSettingsOf(world).fog = saved; };
  const RenderFrame& f = Frame();
  ASSERT_EQ(f.passes.size(), 2u);
  EXPECT_TRUE(f.passes[0].lighting.fog);
  EXPECT_FALSE(f.passes[1].lighting.fog);
  EXPECT_TRUE(RenderSettingsOf(world).fog);
}

TEST_F(RenderFixture, ACameraTurnedOffByAnEarlierCamerasMomentIsSkipped) {
  Camera& first = AddCamera("First", Vec3(0), 0.0f);
  Camera& second = AddCamera("Second", Vec3(0), 1.0f);
  auto& p = first.gameObject().AddComponent<DrawProbe>();
  p.pre = [&](Camera&) { second.SetEnabled(false); };
  EXPECT_EQ(Frame().passes.size(), 1u);
  EXPECT_EQ(Camera::Main(world), nullptr);
  second.SetEnabled(true);
  first.gameObject().SetTag("MainCamera");
  second.gameObject().SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(world), &first);
}

// A portrait camera drawing every other frame: every frame until a backend has drawn one of its
// passes, then the frames of its phase (its moments only with its pass); every frame again when
// the frames are built but not drawn, or when its target changes; the game view's camera every frame.
TEST_F(RenderFixture, ARenderTargetsCameraDrawsAtItsOwnRate) {
  RenderSystem& render = world.GetSystem<RenderSystem>();
  AddCamera("View");
  Camera& portrait = AddCamera("Portrait", Vec3(0, 1, -10), -1.0f);
  portrait.targetTexture = "RateTestPortrait";
  portrait.refreshInterval = 2;
  DrawProbe& probe = portrait.gameObject().AddComponent<DrawProbe>();
  probe.log = &log;
  probe.name = "p";
  // Built and drawn frame after frame: one frame in two after the first drawn one.
  std::vector<uint64_t> frames, drawnOn;
  for (int i = 0; i < 8; ++i) {
    const RenderFrame& f = Frame();
    ASSERT_GE(f.passes.size(), 1u);  // the game view every frame
    frames.push_back(f.frameNumber);
    if (f.passes.size() == 2) drawnOn.push_back(f.frameNumber);
    render.MarkDrawn();
  }
  ASSERT_GE(drawnOn.size(), 4u);
  EXPECT_EQ(drawnOn[0], frames[0]);
  for (size_t i = 1; i < drawnOn.size(); ++i) EXPECT_EQ(drawnOn[i] % 2, 0u) << drawnOn[i];
  for (size_t i = 2; i < drawnOn.size(); ++i) EXPECT_EQ(drawnOn[i] - drawnOn[i - 1], 2u);
  EXPECT_EQ(log.size(), 2 * drawnOn.size());  // no moments on the frames it skips
  // Built but not drawn (a headless run before its screenshot): it soon draws every frame, so the
  // one frame that is drawn has its picture.
  for (int i = 0; i < 2; ++i) Frame();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Frame().passes.size(), 2u);
  // A new target is drawn on the next frame, whatever the phase.
  for (int i = 0; i < 2; ++i) {
    Frame();
    render.MarkDrawn();
  }
  portrait.refreshPhase = int(Frame().frameNumber % 2);  // the next frame is not its own
  render.MarkDrawn();
  portrait.targetTexture = "RateTestPortrait2";
  EXPECT_EQ(Frame().passes.size(), 2u);
  render.MarkDrawn();
  EXPECT_EQ(Frame().passes.size(), 2u);  // its phase
  render.MarkDrawn();
  EXPECT_EQ(Frame().passes.size(), 1u);
  // A camera of the game view ignores the rate.
  Camera& slow = AddCamera("Slow");
  slow.refreshInterval = 3;
  for (int i = 0; i < 3; ++i) {
    const RenderFrame& f = Frame();
    render.MarkDrawn();
    EXPECT_EQ(std::count_if(f.passes.begin(), f.passes.end(), [](const CameraPass& p) { return !p.target; }), 2);
  }
}

TEST_F(RenderFixture, ACameraSeesOnlyEnabledRenderersOnItsLayersInsideItsView) {
  Camera& cam = AddCamera("Cam", Vec3(0, 0, -10));
  cam.SetCullingMask(Layers::GetMask({"Default", "Player"}));
  AddBox("Default", Vec3(0, 0, 0), Layers::NameToLayer("Default"));
  AddBox("Player", Vec3(1, 0, 0), Layers::NameToLayer("Player"));
  AddBox("UI", Vec3(2, 0, 0), Layers::NameToLayer("UI"));
  AddBox("Behind", Vec3(3, 0, -20));
  AddBox("FarAside", Vec3(400, 0, 0));
  AddBox("Off", Vec3(5, 0, 0)).SetEnabled(false);
  AddBox("Shrunk", Vec3(4, 0, 0)).gameObject().transform().SetLocalScale(Vec3(0.0f));
  AddBox("Inactive", Vec3(6, 0, 0)).gameObject().SetActive(false);
  MeshRenderer& gone = AddBox("Gone", Vec3(7, 0, 0));
  world.Destroy(gone.gameObject());
  world.Frame(kDt);
  AddBox("Unknown", Vec3(8, 0, 0)).mesh = "Teapot";
  LogCapture capture;
  const RenderFrame& f = Frame();
  Frame();
  std::vector<float> xs = DrawnX(f, 0);
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<float>{0, 1}));
  EXPECT_EQ(f.renderersCulled, 2);
  EXPECT_EQ(std::count_if(capture.lines.begin(), capture.lines.end(),
                          [](const std::string& l) { return l.find("Teapot") != std::string::npos; }),
            1);
}

TEST_F(RenderFixture, OpaquesDrawFrontToBackThenTransparentsBackToFront) {
  AddCamera("Cam", Vec3(0, 0, -10));
  AddBox("Mid", Vec3(0.5f, 0, 5));
  AddBox("Near", Vec3(0.1f, 0, 0));
  AddBox("Far", Vec3(0.9f, 0, 10));
  AddBox("GlassNear", Vec3(-0.1f, 0, 1)).color.SetMember(&Color::a, 0.5f);
  AddBox("GlassFar", Vec3(-0.9f, 0, 9)).color.SetMember(&Color::a, 0.5f);
  const RenderFrame& f = Frame();
  EXPECT_EQ(f.passes[0].opaque.count, 3u);
  EXPECT_EQ(f.passes[0].transparent.count, 2u);
  EXPECT_EQ(DrawnX(f, 0), (std::vector<float>{0.1f, 0.5f, 0.9f, -0.9f, -0.1f}));
  EXPECT_TRUE(f.items[f.passes[0].transparent.first].flags & DrawFlags::kTransparent);
}

// Opaques come in groups of one mesh and the same switches (a backend draws a group in one call),
// each group front to back, and stay so as things move and the list is kept from frame to frame.
TEST_F(RenderFixture, OpaquesGroupByMeshAndSwitchesEachGroupFrontToBack) {
  AddCamera("Cam", Vec3(0, 0, -10));
  MeshRenderer& far = AddBox("FarBox", Vec3(0.3f, 0, 8));
  AddBox("NearBox", Vec3(0.1f, 0, 0));
  AddBox("MidBall", Vec3(0.2f, 0, 4)).mesh = "Sphere";
  AddBox("NearBall", Vec3(0.4f, 0, 1)).mesh = "Sphere";
  AddBox("UnlitBox", Vec3(0.5f, 0, 2)).unlit = true;
  auto groups = [&] {
    const RenderFrame& f = Frame();
    std::vector<std::pair<uint32_t, float>> seen;  // (mesh id and switches, x) in drawing order
    for (uint32_t i = 0; i < f.passes[0].opaque.count; ++i) {
      const DrawItem& d = f.items[f.passes[0].opaque.first + i];
      seen.emplace_back(d.mesh->Id() * 16 + d.flags, d.model[3].x);
    }
    return seen;
  };
  auto check = [&](const std::vector<std::vector<float>>& expected) {
    const auto seen = groups();
    std::vector<std::vector<float>> got;
    for (size_t i = 0; i < seen.size(); ++i) {
      if (i == 0 || seen[i].first != seen[i - 1].first) got.emplace_back();
      got.back().push_back(seen[i].second);
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
  };
  check({{0.1f, 0.3f}, {0.4f, 0.2f}, {0.5f}});
  // The far box comes nearest: the kept order follows it.
  far.transform().SetPosition(Vec3(0.3f, 0, -1));
  check({{0.3f, 0.1f}, {0.4f, 0.2f}, {0.5f}});
  far.mesh = "Sphere";
  check({{0.1f}, {0.3f, 0.4f, 0.2f}, {0.5f}});
}

TEST_F(RenderFixture, APassCarriesTheLightTheSceneHadThen) {
  AddCamera("Cam");
  GameObject& sun = world.CreateObject("Sun");
  sun.transform().SetEulerAngles(Vec3(90, 0, 0));  // pointing straight down
  Light& light = sun.AddComponent<Light>();
  light.color = Color(1.0f, 0.5f, 0.25f);
  light.intensity = 2.0f;
  GameObject& arena = world.CreateObject("Arena");
  auto& lighting = arena.AddComponent<SceneLighting>();
  lighting.ambientSkyColor = Color(0.5f, 0.5f, 0.5f);
  lighting.ambientIntensity = 0.5f;
  lighting.fog = true;
  lighting.fogColor = Color(0.1f, 0.2f, 0.3f);
  lighting.Apply();
  const PassLighting& L = Frame().passes[0].lighting;
  EXPECT_TRUE(L.hasLight);
  EXPECT_NEAR(L.lightDirection.y, -1.0f, 1e-5f);
  EXPECT_EQ(L.lightColor, Color(2.0f, 1.0f, 0.5f));
  EXPECT_EQ(L.ambientSky, Color(0.25f, 0.25f, 0.25f));
  EXPECT_TRUE(L.fog);
  EXPECT_EQ(L.fogColor, Color(0.1f, 0.2f, 0.3f));
}

TEST(RenderData, ALimbOnABoneFromDataFollowsTheBone) {
  World world(WorldOptions{std::string(BRIO_TEST_DATA) + "/content"});
  ASSERT_TRUE(world.LoadSceneNow("RenderLimbs"));
  GameObject* leg = world.Find("Fighter/Hips/LeftUpperLeg");
  ASSERT_TRUE(leg);
  std::vector<MeshRenderer*> parts;
  leg->GetComponents(parts);
  ASSERT_EQ(parts.size(), 2u);
  // The capsule hangs 0.2 below the hip joint, 0.1 wide and 0.4 long.
  auto bounds = [](MeshRenderer& r) {
    const Mat4 m = r.MeshToWorld();
    Vec3 lo(1e9f), hi(-1e9f);
    for (const auto& v : r.CurrentMesh()->Vertices()) {
      const Vec3 p = Vec3(m * Vec4(v.position, 1.0f));
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    return std::make_pair(lo, hi);
  };
  auto [lo, hi] = bounds(*parts[0]);
  EXPECT_NEAR(lo.y, 0.6f, 1e-4f);
  EXPECT_NEAR(hi.y, 1.0f, 1e-4f);
  EXPECT_NEAR(hi.x - lo.x, 0.1f, 1e-4f);
  EXPECT_NEAR((lo.x + hi.x) * 0.5f, 1.9f, 1e-4f);
  // The animation turns the bone: the limb swings forward with it.
  leg->transform().SetLocalEulerAngles(Vec3(-90, 0, 0));
  std::tie(lo, hi) = bounds(*parts[0]);
  EXPECT_NEAR(lo.y, 0.95f, 1e-4f);
  EXPECT_NEAR(hi.z, 0.4f, 1e-4f);

  world.Frame(kDt);
  const RenderFrame& f = world.GetSystem<RenderSystem>().Frame();
  ASSERT_EQ(f.passes.size(), 1u);
  EXPECT_EQ(f.passes[0].opaque.count, 2u);
  EXPECT_EQ(Camera::Main(world), world.Find("Cam")->GetComponent<Camera>());
}

// A renderer's placement is kept while nothing moves; a move of its object or of a parent, or a
// change of its mesh, offset, rotation or size shows in the next frame.
TEST_F(RenderFixture, AStillRendererFollowsEveryChangeThatMovesIt) {
  AddCamera("Cam", Vec3(0, 0, -10));
  GameObject& parent = world.CreateObject("Parent");
  GameObject& o = world.CreateObject("Limb", &parent.transform());
  MeshRenderer& r = o.AddComponent<MeshRenderer>();
  r.size = Vec3(1.0f);
  auto model = [&] {
    const RenderFrame& f = Frame();
    EXPECT_EQ(f.items.size(), 1u);
    return f.items.empty() ? Mat4(0.0f) : f.items[0].model;
  };
  auto near = [](const Mat4& a, const Mat4& b) {
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i < 4; ++i)
        if (std::abs(a[c][i] - b[c][i]) > 1e-5f) return false;
    return true;
  };
  EXPECT_TRUE(near(model(), Mat4(1.0f)));
  EXPECT_TRUE(near(model(), Mat4(1.0f)));
  parent.transform().SetPosition(Vec3(1, 2, 3));
  EXPECT_EQ(model()[3], Vec4(1, 2, 3, 1));
  o.transform().SetLocalScale(Vec3(2.0f));
  EXPECT_NEAR(model()[0].x, 2.0f, 1e-6f);
  r.offset = Vec3(0, 1, 0);
  EXPECT_NEAR(model()[3].y, 4.0f, 1e-5f);  // the offset is scaled by the object
  r.size = Vec3(3.0f, 1.0f, 1.0f);
  EXPECT_NEAR(model()[0].x, 6.0f, 1e-5f);
  r.rotation = glm::angleAxis(glm::radians(90.0f), kUp);
  const Mat4 turned = model();
  EXPECT_NEAR(turned[0].z, -6.0f, 1e-4f);
  parent.transform().SetRotation(glm::angleAxis(glm::radians(-90.0f), kUp));
  EXPECT_NEAR(model()[0].x, 6.0f, 1e-4f);
  // Each way agrees with the matrices composed in full.
  const Mat4 full = glm::translate(Mat4(1.0f), Vec3(1, 2, 3)) * glm::mat4_cast(parent.transform().Rotation()) *
                    glm::scale(Mat4(1.0f), Vec3(2.0f)) * glm::translate(Mat4(1.0f), r.offset.Get()) *
                    glm::mat4_cast(r.rotation.Get()) * glm::scale(Mat4(1.0f), r.size.Get());
  EXPECT_TRUE(near(model(), full));
  EXPECT_TRUE(near(r.MeshToWorld(), full));
  r.mesh = "Sphere";
  EXPECT_EQ(Frame().items.at(0).mesh, r.CurrentMesh().get());
  // A new name resolved elsewhere first (a collider asking for the mesh) still reaches the kept draw.
  r.mesh = "Capsule";
  const Mesh* capsule = r.CurrentMesh().get();
  EXPECT_EQ(Frame().items.at(0).mesh, capsule);
  r.color = Color(0.2f, 0.3f, 0.4f);
  EXPECT_EQ(Frame().items.at(0).color, Color(0.2f, 0.3f, 0.4f));
  o.transform().SetLocalScale(Vec3(0.0f));
  EXPECT_TRUE(Frame().items.empty());
  // Back from nothing, and mirrored by a move alone: the winding follows.
  o.transform().SetLocalScale(Vec3(-1.0f, 1.0f, 1.0f));
  ASSERT_EQ(Frame().items.size(), 1u);
  EXPECT_TRUE(Frame().items.at(0).flags & DrawFlags::kMirrored);
  o.transform().SetLocalScale(Vec3(1.0f));
  EXPECT_FALSE(Frame().items.at(0).flags & DrawFlags::kMirrored);
}

// A moved renderer's kept draw is what its matrices give worked out in full: the model matrix, the
// mirrored winding and the bounding sphere, for renderers turned in their object or not, on meshes
// centred on their origin or not, under poses turned, mirrored, shrunk and scaled to nothing.
TEST_F(RenderFixture, AMovedRenderersPlacementIsTheOneWorkedOutInFull) {
  AddCamera("Cam");
  GameObject& parent = world.CreateObject("Parent");
  GameObject& o = world.CreateObject("Limb", &parent.transform());
  MeshRenderer& box = o.AddComponent<MeshRenderer>();
  box.size = Vec3(0.3f, 1.2f, 0.5f);
  box.offset = Vec3(0, -0.4f, 0.1f);
  MeshRenderer& hull = o.AddComponent<MeshRenderer>();
  hull.mesh = "Hull";
  hull.hullPoints = {{1, 1, 1}, {2, 1, 1}, {1, 3, 1}, {1, 1, 2}};  // bounds off the origin
  hull.rotation = QuatFromEuler({10, 20, 30});
  std::mt19937 random(5);
  auto value = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  auto check = [&](int i) {
    Frame();  // the pass brings the kept draws up to date
    for (MeshRenderer* r : {&box, &hull}) {
      const MeshRenderer::Entry* e = r->Drawn();
      const Mat4 full = r->MeshToWorld();
      const Mat4& m = full;
      const float determinant = m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2]) -
                                m[1][0] * (m[0][1] * m[2][2] - m[2][1] * m[0][2]) +
                                m[2][0] * (m[0][1] * m[1][2] - m[1][1] * m[0][2]);
      ASSERT_EQ(e != nullptr, std::abs(determinant) > 1e-12f) << i;
      if (!e) continue;
      for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(e->item.model[c][k], full[c][k]) << i << ": " << c << "," << k;
      EXPECT_EQ((e->item.flags & DrawFlags::kMirrored) != 0, determinant < 0.0f) << i;
      const Vec3 centre = Vec3(m * Vec4(r->CurrentMesh()->BoundsCenter(), 1.0f));
      const float longest = std::max(
          {glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])), glm::dot(Vec3(m[2]), Vec3(m[2]))});
      EXPECT_EQ(std::memcmp(&e->centre, &centre, sizeof centre), 0) << i;
      EXPECT_EQ(e->radius, r->CurrentMesh()->BoundsRadius() * std::sqrt(longest)) << i;
    }
  };
  for (int i = 0; i < 60; ++i) {
    parent.transform().SetLocalPositionAndRotation({value(-5, 5), value(-5, 5), value(-5, 5)},
                                                   QuatFromEuler({value(0, 360), value(0, 360), value(0, 360)}));
    parent.transform().SetLocalScale(i % 7 == 3 ? Vec3(0.0f) : Vec3(value(-2, 2), value(0.1f, 2), value(0.1f, 2)));
    o.transform().SetLocalPositionAndRotation({0, value(-1, 1), 0}, QuatFromEuler({value(0, 90), 0, value(0, 90)}));
    check(i);
    // Moved alone, by the parent or by itself: only the last column and the centre follow, the
    // rest is kept.
    parent.transform().SetLocalPosition({value(-5, 5), value(-5, 5), value(-5, 5)});
    check(i);
    o.transform().SetLocalPosition({value(-1, 1), 0, 0});
    check(i);
  }
}

// A renderer is checked in every pass, so what a camera's moments change on it (a colour) draws so
// in that camera's pass only, frame after frame.
TEST_F(RenderFixture, ARendererChangedInACamerasMomentsDrawsSoInThatPassOnly) {
  Camera& tinted = AddCamera("Tinted", Vec3(0, 1, -10), 1.0f);
  AddCamera("Main", Vec3(0, 1, -10), 0.0f);
  MeshRenderer& box = AddBox("Box", Vec3(0, 0, 0));
  auto& p = tinted.gameObject().AddComponent<DrawProbe>();
  p.pre = [&](Camera&) { box.color = Color(1, 0, 0); };
  p.post = [&](Camera&) { box.color = Color::White(); };
  for (int frame = 0; frame < 3; ++frame) {
    const RenderFrame& f = Frame();
    ASSERT_EQ(f.passes.size(), 2u);
    ASSERT_EQ(f.passes[0].opaque.count, 1u);
    ASSERT_EQ(f.passes[1].opaque.count, 1u);
    EXPECT_EQ(f.items[f.passes[0].opaque.first].color, Color::White()) << frame;
    EXPECT_EQ(f.items[f.passes[1].opaque.first].color, Color(1, 0, 0)) << frame;
  }
}

// The passes work only on renderers that told of a change: each way of changing one (a field from
// content, a whole value, a part of one, an edit, a move high above, a layer, a hull's points,
// turning it off or on, leaving the world) shows in the next frame, and a still frame keeps it.
TEST_F(RenderFixture, EveryWayOfChangingARendererShowsInTheNextFrame) {
  AddCamera("Cam", Vec3(0, 0, -10)).SetCullingMask(Layers::MaskOf(0) | Layers::MaskOf(3));
  GameObject& top = world.CreateObject("Top");
  GameObject& mid = world.CreateObject("Mid", &top.transform());
  MeshRenderer& r = AddBox("Box", Vec3(0, 0, 0));
  r.transform().SetParent(&mid.transform());
  MeshRenderer& other = AddBox("Other", Vec3(2, 0, 0));
  auto item = [&]() -> const DrawItem* {
    const RenderFrame& f = Frame();
    for (const DrawItem& i : f.items)
      if (std::abs(i.model[3].x - 2.0f) > 1e-3f) return &i;  // not the other box
    return nullptr;
  };
  ASSERT_TRUE(item());
  struct Case {
    const char* way;
    std::function<void()> change;
    std::function<bool(const DrawItem*)> shows;
  };
  const Case cases[] = {
      {"content field", [&] { testsupport::LoadField(r, "color", "#ff0000"); },
       [](const DrawItem* i) { return i && i->color == Color(1, 0, 0); }},
      {"whole value", [&] { r.emissive = Color(0, 0.5f, 0); },
       [](const DrawItem* i) { return i && i->emissive.g == 0.5f; }},
      {"part of a value", [&] { r.color.SetMember(&Color::a, 0.5f); },
       [](const DrawItem* i) { return i && (i->flags & DrawFlags::kTransparent); }},
      {"edit", [&] { r.size.Edit().x = 3.0f; },
       [](const DrawItem* i) { return i && std::abs(i->model[0].x - 3.0f) < 1e-5f; }},
      {"switch", [&] { r.unlit = true; }, [](const DrawItem* i) { return i && (i->flags & DrawFlags::kUnlit); }},
      {"grandparent moved", [&] { top.transform().SetPosition(Vec3(0, 1, 0)); },
       [](const DrawItem* i) { return i && i->model[3].y == 1.0f; }},
      {"mesh name", [&] { r.mesh = "Sphere"; },
       [](const DrawItem* i) { return i && i->mesh == Primitives::Sphere().get(); }},
      {"hull points",
       [&] {
         r.mesh = "Hull";
         r.hullPoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
       },
       [](const DrawItem* i) { return i && i->mesh->Vertices().size() > 0 && i->mesh != Primitives::Sphere().get(); }},
      {"more hull points",
       [&] {
         r.hullPoints.push_back({1, 1, 1});
       },
       [](const DrawItem* i) { return i && i->mesh->BoundsMax() == Vec3(1.0f); }},
      {"layer off the camera", [&] { r.gameObject().SetLayer(5); }, [](const DrawItem* i) { return !i; }},
      {"layer back on", [&] { r.gameObject().SetLayer(3); }, [](const DrawItem* i) { return i != nullptr; }},
      {"disabled", [&] { r.SetEnabled(false); }, [](const DrawItem* i) { return !i; }},
      {"moved while off", [&] { mid.transform().SetLocalPosition(Vec3(0, 0, 1)); },
       [](const DrawItem* i) { return !i; }},
      {"enabled", [&] { r.SetEnabled(true); }, [](const DrawItem* i) { return i && i->model[3].z == 1.0f; }},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_TRUE(c.shows(item())) << c.way;
    EXPECT_TRUE(c.shows(item())) << c.way << ", a frame later";
  }
  // Gone with its object at the end of a frame, and the other renderer, never changed, still drawn.
  world.Destroy(r.gameObject());
  Frame();
  const RenderFrame& f = Frame();
  ASSERT_EQ(f.items.size(), 1u);
  EXPECT_EQ(f.items[0].model[3].x, 2.0f);
  other.color = Color(0, 0, 1);
  EXPECT_EQ(Frame().items.at(0).color, Color(0, 0, 1));
}

// A camera's render target is looked up by its name once per change of the name.
TEST_F(RenderFixture, ACamerasTargetFollowsItsName) {
  Camera& c = AddCamera("Portrait");
  c.targetTexture = "RenderTestTargetA";
  const TextureRef a = Frame().passes.at(0).target;
  ASSERT_TRUE(a);
  EXPECT_EQ(Frame().passes.at(0).target, a);
  c.targetTexture = "RenderTestTargetB";
  const TextureRef b = Frame().passes.at(0).target;
  EXPECT_TRUE(b && b != a);
  c.targetTexture = "";
  EXPECT_FALSE(Frame().passes.at(0).target);
}

TEST_F(RenderFixture, ScreenPointsAndRaysAgree) {
  Camera& cam = AddCamera("Cam", Vec3(0, 2, -10));
  cam.gameObject().transform().SetEulerAngles(Vec3(10, 20, 0));
  const Vec3 target(1.5f, 0.5f, 3.0f);
  const Vec3 screen = cam.WorldToScreenPoint(target);
  EXPECT_GT(screen.z, 0.0f);
  const Ray ray = cam.ScreenPointToRay(Vec2(screen.x, screen.y));
  const Vec3 toTarget = glm::normalize(target - ray.origin);
  EXPECT_NEAR(glm::dot(toTarget, ray.direction), 1.0f, 1e-5f);
  const Vec3 back = cam.ScreenToWorldPoint(screen);
  EXPECT_NEAR(glm::length(back - target), 0.0f, 1e-3f);
  // The point straight ahead lands in the middle of the view; up on screen is up in the world.
  Camera& level = AddCamera("Level", Vec3(0));
  const Vec3 mid = level.WorldToScreenPoint(Vec3(0, 0, 5));
  EXPECT_NEAR(mid.x, 200.0f, 1e-3f);
  EXPECT_NEAR(mid.y, 400.0f, 1e-3f);
  EXPECT_GT(level.WorldToScreenPoint(Vec3(0, 1, 5)).y, 400.0f);
  EXPECT_GT(level.WorldToScreenPoint(Vec3(1, 0, 5)).x, 200.0f);
}

// The projection product is kept between calls: a move, a turn or a lens change is seen at once.
TEST_F(RenderFixture, AProjectedPointFollowsTheCamerasPoseAndLens) {
  Camera& cam = AddCamera("Cam", Vec3(0));
  const Vec3 point(1.0f, 0.5f, 5.0f);
  const Vec3 before = cam.WorldToScreenPoint(point);
  EXPECT_EQ(cam.WorldToScreenPoint(point), before);
  cam.transform().SetPosition(Vec3(0.5f, 0.0f, 0.0f));
  const Vec3 moved = cam.WorldToScreenPoint(point);
  EXPECT_LT(moved.x, before.x) << "the camera moved right: the point shows further left";
  cam.transform().SetEulerAngles(Vec3(0, 10, 0));
  const Vec3 turned = cam.WorldToScreenPoint(point);
  EXPECT_LT(turned.x, moved.x);
  cam.fieldOfView *= 0.5f;
  const Vec3 zoomed = cam.WorldToScreenPoint(point);
  EXPECT_NE(zoomed.x, turned.x);
  EXPECT_EQ(cam.ViewProjectionMatrix(), cam.ProjectionMatrix() * cam.ViewMatrix());
  const Ray ray = cam.ScreenPointToRay(Vec2(zoomed.x, zoomed.y));
  EXPECT_NEAR(glm::dot(glm::normalize(point - ray.origin), ray.direction), 1.0f, 1e-5f);
}

TEST_F(RenderFixture, ABlobShadowLiesUnderWhatItFollowsAndFadesAsItRises) {
  AddCamera("Cam");
  GameObject& head = world.CreateObject("Head");
  head.transform().SetPosition(Vec3(1, 1.6f, 2));
  BlobShadow& shadow = world.CreateObject("Shadow").AddComponent<BlobShadow>();
  shadow.restHeight = 1.6f;
  shadow.fadeHeight = 2.0f;
  shadow.SetFollowed(&head);
  const RenderFrame& f = Frame();
  ASSERT_EQ(f.shadows.size(), 1u);
  EXPECT_EQ(f.shadows[0].center, Vec3(1, 0, 2));
  EXPECT_FLOAT_EQ(f.shadows[0].opacity, shadow.opacity);
  head.transform().SetPosition(Vec3(1, 2.6f, 2));  // half-way to gone
  Frame();
  EXPECT_NEAR(f.shadows[0].opacity, shadow.opacity * 0.5f, 1e-5f);
  EXPECT_NEAR(f.shadows[0].radius.x, shadow.radius.x * 0.75f, 1e-5f);
  head.transform().SetPosition(Vec3(1, 4.0f, 2));
  EXPECT_TRUE(Frame().shadows.empty());
}

// The frame's items point at their meshes without holding them: one its renderer lets go of after
// the frame was built (another mesh set or resolved, destroyed at the end of the frame)
// lives until the next frame is built.
TEST_F(RenderFixture, AMeshLetGoOfAfterTheFrameWasBuiltLivesUntilTheNext) {
  AddCamera("Cam", Vec3(0, 0, -10));
  const std::vector<Vec3> corners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  for (int way = 0; way < 3; ++way) {
    MeshRenderer& r = AddBox("Hull", Vec3(0));
    MeshRef hull = MakeConvexHull(corners);
    ASSERT_TRUE(hull);
    const std::weak_ptr<const Mesh> watch = hull;
    r.SetMesh(std::move(hull));
    if (way == 2) world.Destroy(r.gameObject());  // at the end of the frame, after its passes
    const RenderFrame& f = Frame();
    ASSERT_EQ(f.items.size(), 1u);
    ASSERT_EQ(f.items[0].mesh, watch.lock().get());
    if (way == 0) r.SetMesh(Primitives::Box());
    if (way == 1) {
      r.mesh = "Sphere";  // resolved at once by someone asking for the mesh (a collider)
      EXPECT_EQ(r.CurrentMesh(), Primitives::Sphere());
    }
    EXPECT_FALSE(watch.expired()) << way;  // the frame still points at it: a backend may draw it now
    EXPECT_EQ(f.items[0].mesh->Indices().size(), watch.lock()->Indices().size());
    Frame();
    EXPECT_TRUE(watch.expired()) << way;
    if (way != 2) world.Destroy(r.gameObject());
    Frame();
  }
}

TEST_F(RenderFixture, ASteadyFrameAllocatesNothing) {
  AddCamera("Cam").gameObject().SetTag("MainCamera");
  AddCamera("Second", Vec3(0, 3, -8), 1.0f);
  for (int i = 0; i < 50; ++i) {
    MeshRenderer& r = AddBox("B", Vec3(float(i % 10) - 5.0f, float(i / 10), 0));
    r.mesh = i % 3 == 0 ? "Capsule" : "Sphere";
    if (i % 7 == 0) r.color.SetMember(&Color::a, 0.5f);
  }
  world.CreateObject("Sun").AddComponent<Light>();
  world.CreateObject("Shadow").AddComponent<BlobShadow>();
  ParticleSystem& sparks = world.CreateObject("Sparks").AddComponent<ParticleSystem>();
  sparks.emissionRate = 100.0f;
  for (int i = 0; i < 120; ++i) world.Frame(kDt);  // the effect fills up to its steady count
  const std::size_t before = testsupport::AllocationCount();
  for (int i = 0; i < 10; ++i) world.Frame(kDt);
  EXPECT_EQ(testsupport::AllocationCount() - before, 0u);
  const RenderFrame& f = world.GetSystem<RenderSystem>().Frame();
  EXPECT_EQ(f.passes.size(), 2u);
  EXPECT_GT(f.billboards.size(), 0u);
}

}  // namespace
}  // namespace engine
