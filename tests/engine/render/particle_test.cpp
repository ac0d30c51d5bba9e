// Particle effects: emission by bursts and rate, the play / stop / clear moments with child effects,
// the end of a one-shot, time scale, colour and size over life, the cap, and repeatability.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"

namespace engine {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class Particles : public ::testing::Test {
 protected:
  ParticleSystem& Make(const char* name = "Fx", Transform* parent = nullptr) {
    ParticleSystem& p = world.CreateObject(name, parent).AddComponent<ParticleSystem>();
    return p;
  }
  void Run(float seconds) {
    for (int i = 0; i < int(seconds / kDt + 0.5f); ++i) world.Frame(kDt);
  }
  World world;
};

TEST_F(Particles, BurstsAndRateEmitWhatTheySay) {
  ParticleSystem& p = Make();
  p.playOnAwake = false;
  p.looping = false;
  p.duration = 1.0f;
  p.emissionRate = 30.0f;
  p.startLifetime = Vec2(5.0f);
  p.bursts = {{0.0f, 10}, {0.5f, 5}};
  p.Play();
  Run(0.25f);
  EXPECT_NEAR(p.ParticleCount(), 10 + 30 * 0.25f, 1.0f);
  Run(0.5f);
  EXPECT_NEAR(p.ParticleCount(), 15 + 30 * 0.75f, 1.0f);
  Run(0.5f);  // the duration is over: no more emission, the live ones go on
  EXPECT_FALSE(p.IsEmitting());
  EXPECT_NEAR(p.ParticleCount(), 45, 1.0f);
  EXPECT_TRUE(p.IsPlaying());
  Run(5.0f);
  EXPECT_EQ(p.ParticleCount(), 0);
  EXPECT_FALSE(p.IsPlaying());
}

TEST_F(Particles, StopLetsTheLiveOnesFinishClearRemovesThemAndChildrenFollow) {
  ParticleSystem& parent = Make("Parent");
  ParticleSystem& child = Make("Child", &parent.transform());
  ParticleSystem& grandchild = Make("Grandchild", &child.transform());
  for (ParticleSystem* p : {&parent, &child, &grandchild}) {
    p->emissionRate = 60.0f;
    p->startLifetime = Vec2(1.0f);
  }
  Run(0.5f);
  const int live = grandchild.ParticleCount();
  EXPECT_GT(live, 20);
  parent.Stop();
  Run(0.2f);
  EXPECT_FALSE(grandchild.IsEmitting());
  EXPECT_LE(grandchild.ParticleCount(), live);
  EXPECT_GT(grandchild.ParticleCount(), 0);
  Run(1.0f);
  EXPECT_EQ(grandchild.ParticleCount(), 0);

  parent.Play();
  Run(0.3f);
  parent.StopAndClear(false);  // this one only
  EXPECT_EQ(parent.ParticleCount(), 0);
  EXPECT_FALSE(parent.IsPlaying());
  EXPECT_TRUE(child.IsEmitting());
  parent.StopAndClear();
  EXPECT_EQ(grandchild.ParticleCount(), 0);
  EXPECT_FALSE(child.IsPlaying());
  // Disabling clears; enabling plays again when it plays on awake.
  child.Play(false);
  Run(0.2f);
  child.gameObject().SetActive(false);
  EXPECT_EQ(child.ParticleCount(), 0);
  child.gameObject().SetActive(true);
  EXPECT_TRUE(child.IsEmitting());
}

TEST_F(Particles, AFrozenGameFreezesTheSparksUnlessTheyRunInRealTime) {
  ParticleSystem& scaled = Make("Scaled");
  ParticleSystem& real = Make("Real");
  real.useUnscaledTime = true;
  for (ParticleSystem* p : {&scaled, &real}) {
    p->emissionRate = 0.0f;
    p->bursts = {{0.0f, 1}};
    p->startSpeed = Vec2(1.0f);
    p->startLifetime = Vec2(10.0f);
  }
  Run(0.1f);
  world.time().timeScale = 0.0f;
  RenderSystem& rs = world.GetSystem<RenderSystem>();
  world.CreateObject("Cam").AddComponent<Camera>();
  world.Frame(kDt);
  auto positionOf = [&](size_t batch) {
    return rs.Frame().billboards[rs.Frame().particleBatches[batch].first].position;
  };
  // Batches are sorted by depth; both sit at the origin, so find each by movement instead.
  const Vec3 a0 = positionOf(0), b0 = positionOf(1);
  Run(0.5f);
  const Vec3 a1 = positionOf(0), b1 = positionOf(1);
  const float moved0 = glm::length(a1 - a0), moved1 = glm::length(b1 - b0);
  EXPECT_NEAR(std::min(moved0, moved1), 0.0f, 1e-6f);
  EXPECT_NEAR(std::max(moved0, moved1), 0.5f, 0.02f);
}

TEST_F(Particles, ACameraOffsetDrawsTheParticlesNearerEachCameraButNeverBehindIt) {
  ParticleSystem& p = Make();
  p.emissionRate = 0.0f;
  p.bursts = {{0.0f, 1}};
  p.shape = "Point";
  p.startSpeed = Vec2(0.0f);
  p.startLifetime = Vec2(10.0f);
  p.cameraOffset = 0.5f;
  p.transform().SetPosition(Vec3(0.0f, 0.0f, 4.0f));
  world.CreateObject("Cam").AddComponent<Camera>();  // at the origin, looking along +z
  world.Frame(kDt);
  RenderSystem& rs = world.GetSystem<RenderSystem>();
  auto drawnAt = [&] { return rs.Frame().billboards[rs.Frame().particleBatches[0].first].position; };
  EXPECT_NEAR(drawnAt().z, 3.5f, 1e-4f);
  // An offset longer than the way to the camera stops short of it.
  p.cameraOffset = 10.0f;
  world.Frame(kDt);
  EXPECT_NEAR(drawnAt().z, 0.4f, 1e-4f);
  EXPECT_EQ(p.ParticleCount(), 1) << "only where it is drawn moves, not the particle";
}

TEST_F(Particles, ColourAndSizeFollowTheirKeysOverLife) {
  ParticleSystem& p = Make();
  p.emissionRate = 0.0f;
  p.bursts = {{0.0f, 1}};
  p.looping = false;
  p.startLifetime = Vec2(1.0f);
  p.startSpeed = Vec2(0.0f);
  p.startSize = Vec2(2.0f);
  p.startColor = p.startColorAlt = Color(1.0f, 0.5f, 1.0f, 1.0f);
  p.colorOverLife = {Color(1, 1, 1, 1), Color(1, 0, 0, 0.5f), Color(0, 0, 0, 0)};
  p.sizeOverLife = {1.0f, 0.0f};
  p.Play();
  world.Frame(kDt);  // born this frame
  for (int i = 0; i < 29; ++i) world.Frame(kDt);
  std::vector<Billboard> out;
  p.AppendBillboards(out);
  ASSERT_EQ(out.size(), 1u);
  // Half-way: the middle key times the start colour, half the size.
  EXPECT_NEAR(out[0].size, 1.0f, 0.05f);
  EXPECT_NEAR(out[0].color.r, 1.0f, 0.05f);
  EXPECT_NEAR(out[0].color.g, 0.0f, 0.05f);
  EXPECT_NEAR(out[0].color.a, 0.5f, 0.05f);
}

TEST_F(Particles, TheCapHoldsAndTheSameWorldGivesTheSameSparks) {
  auto positions = [] {
    World w;
    ParticleSystem& p = w.CreateObject("Fx").AddComponent<ParticleSystem>();
    p.maxParticles = 25;
    p.emissionRate = 1000.0f;
    p.startLifetime = Vec2(10.0f);
    for (int i = 0; i < 30; ++i) w.Frame(kDt);
    EXPECT_EQ(p.ParticleCount(), 25);
    std::vector<Billboard> out;
    p.AppendBillboards(out);
    return out;
  };
  // A cap from content beyond reason is held to the engine's limit instead of exhausting memory.
  {
    World w;
    ParticleSystem& p = w.CreateObject("Fx").AddComponent<ParticleSystem>();
    p.maxParticles = 1000000000;
    p.emissionRate = 1e7f;
    p.Play();
    w.Frame(kDt);
    EXPECT_EQ(p.ParticleCount(), ParticleSystem::kParticleLimit);
  }
  const auto a = positions(), b = positions();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].position, b[i].position);
  // An effect draws nothing on the game's random sequence.
  World w1, w2;
  w1.CreateObject("Fx").AddComponent<ParticleSystem>();
  for (int i = 0; i < 10; ++i) w1.Frame(kDt);
  EXPECT_EQ(w1.random().NextU32(), w2.random().NextU32());
}

TEST_F(Particles, OperationsCallableFromData) {
  ParticleSystem& p = Make();
  p.playOnAwake = false;
  p.emissionRate = 100.0f;
  EXPECT_TRUE(p.CallOperation("Play"));
  Run(0.1f);
  EXPECT_GT(p.ParticleCount(), 0);
  EXPECT_TRUE(p.CallOperation("StopAndClear"));
  EXPECT_FALSE(p.IsPlaying());
}

}  // namespace
}  // namespace engine
