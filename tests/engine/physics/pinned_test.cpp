// A short simulation whose every body pose and velocity is pinned to the bit: fighters (dynamic
// capsules that cannot tumble, moved along a path each step) on a floor and pressed against each
// other, waiting opponents (kinematic capsules) walking, one turning as it goes, a crate and a ball
// dropped on the ground, a chain of jointed boxes swinging from a kinematic hook, and a trigger zone.
// Work the physics skips or keeps between steps must leave every number as it was: any change here
// is a change the game would see.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/physics/joint.h"
#include "tests/engine/physics/physics_fixture.h"

namespace engine {
namespace {

using PhysicsPinned = testing::PhysicsTest;

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

Rigidbody& Fighter(World& world, const char* name, Vec3 at, bool kinematic) {
  GameObject& o = world.CreateObject(name);
  o.transform().SetPosition(at);
  auto& capsule = o.AddComponent<CapsuleCollider>();
  capsule.radius = 0.3f;
  capsule.height = 1.8f;
  capsule.center = {0, 0.9f, 0};
  auto& body = o.AddComponent<Rigidbody>();
  body.isKinematic = kinematic;
  body.freezeRotation = true;
  return body;
}

// Every pose in the scene, as bits: position then rotation (x, y, z, w) of each body in turn.
std::vector<uint32_t> Poses(const std::vector<Rigidbody*>& bodies) {
  std::vector<uint32_t> bits;
  for (const Rigidbody* b : bodies) {
    const Vec3 p = b->transform().Position();
    const Quat q = b->transform().Rotation();
    for (const float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) bits.push_back(Bits(f));
  }
  return bits;
}

// Every body's velocity then angular velocity, as bits (kinematic ones' as worked out from their moves).
std::vector<uint32_t> Velocities(const std::vector<Rigidbody*>& bodies) {
  std::vector<uint32_t> bits;
  for (const Rigidbody* b : bodies) {
    const Vec3 v = b->Velocity();
    const Vec3 w = b->AngularVelocity();
    for (const float f : {v.x, v.y, v.z, w.x, w.y, w.z}) bits.push_back(Bits(f));
  }
  return bits;
}

std::string Listed(const std::vector<uint32_t>& bits, size_t perLine) {
  std::string listed;
  for (size_t i = 0; i < bits.size(); ++i) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x,%s", bits[i], i % perLine == perLine - 1 ? "\n" : " ");
    listed += hex;
  }
  return listed;
}

TEST_F(PhysicsPinned, AShortFightSceneEndsWhereItAlwaysDid) {
  for (int i = 0; i < 4; ++i)
    Box("Ground", {float(i % 2) * 20.0f - 10.0f, -0.5f, float(i / 2) * 20.0f - 10.0f}, {20, 1, 20});
  Box("Floor", {0, -0.25f, 0}, {8, 0.5f, 8});
  BoxCollider& zone = Box("Zone", {0, 1, 2}, {1, 2, 1});
  zone.isTrigger = true;
  Rigidbody& player = Fighter(world, "Player", {-0.6f, 0.05f, 0}, false);
  Rigidbody& opponent = Fighter(world, "Opponent", {0.6f, 0.05f, 0}, false);
  Rigidbody& waiting1 = Fighter(world, "Waiting1", {-3, 0, 10}, true);
  Rigidbody& waiting2 = Fighter(world, "Waiting2", {3, 0, 10}, true);
  waiting1.transform().SetEulerAngles({0, 30, 0});  // walks turned, without turning
  Rigidbody& crate = Body("Crate", {2.0f, 2.0f, -2.0f});
  crate.transform().SetEulerAngles({20, 30, 10});
  Rigidbody& ball = Body<SphereCollider>("Ball", {-2.0f, 1.0f, -2.0f});
  ball.SetVelocity({1.5f, 0, 0.5f});
  Rigidbody& hook = Body("Hook", {0, 3, -3}, true);
  hook.GetComponent<BoxCollider>()->size = {0.1f, 0.1f, 0.1f};
  std::vector<Rigidbody*> chain;
  Rigidbody* previous = &hook;
  for (int i = 0; i < 3; ++i) {
    Rigidbody& link = Body("Link", {0.3f * float(i + 1), 3, -3});
    link.GetComponent<BoxCollider>()->size = {0.25f, 0.05f, 0.05f};
    auto& joint = link.gameObject().AddComponent<CharacterJoint>();
    joint.anchor = {-0.15f, 0, 0};
    joint.connectedBody = Handle<Rigidbody>(previous);
    chain.push_back(&link);
    previous = &link;
  }

  for (int step = 0; step < 150; ++step) {
    const float t = 0.02f * float(step);
    // The fighters close in and press against each other, then sway apart; the waiting ones walk a
    // slow circle, one of them turning; the hook swings the chain.
    const float gap = step < 60 ? 0.6f - 0.006f * float(step) : 0.35f + 0.1f * std::sin(t * 3.0f);
    player.MovePosition({-gap, player.Position().y, 0.2f * std::sin(t)});
    opponent.MovePosition({gap, opponent.Position().y, 0.2f * std::sin(t)});
    waiting1.MovePosition({-3.0f + std::cos(t * 0.5f), 0, 10.0f + std::sin(t * 0.5f)});
    waiting2.MovePosition({3.0f + std::cos(t * 0.5f), 0, 10.0f + std::sin(t * 0.5f)});
    waiting2.MoveRotation(QuatFromEuler({0, 40.0f * t, 0}));  // and turning as it walks
    hook.MovePosition({std::sin(t * 2.0f), 3, -3});
    Steps(1);
  }

  std::vector<Rigidbody*> bodies = {&player, &opponent, &waiting1, &waiting2, &crate, &ball, &hook};
  bodies.insert(bodies.end(), chain.begin(), chain.end());
  // clang-format off
  const std::vector<uint32_t> pinned = {
      0xbecb0f4e, 0xb23ae148, 0x3d03cd24, 0x00000000, 0x00000000, 0x00000000, 0x3f800000,  // player
      0x3ecb0f4e, 0xb23ae148, 0x3d03cd24, 0x00000000, 0x00000000, 0x00000000, 0x3f800000,  // opponent
      0xc03ad5ac, 0x00000000, 0x412ff2a3, 0x00000000, 0x3e8483ee, 0x00000000, 0x3f7746ea,  // waiting, turned
      0x40452a54, 0x00000000, 0x412ff2a3, 0x00000000, 0x3f5ccdb2, 0x00000000, 0x3f018b6e,  // waiting, turning
      0x4003ffa0, 0x3efffffe, 0xc000f675, 0x33726a2c, 0x3e9a23c7, 0xb3a3f87b, 0x3f741f97,  // crate
      0x3f5164de, 0x3f000000, 0xbf874cb3, 0xbe4a8bce, 0xbb4c8325, 0x3f17f8e5, 0x3f47b069,  // ball
      0xbea29af7, 0x40400000, 0xc0400000, 0x00000000, 0x00000000, 0x00000000, 0x3f800000,  // hook
      0xbca7d60c, 0x403877eb, 0xc0400000, 0x00000000, 0x00000000, 0xbe883bba, 0x3f76c57a,  // chain
      0x3e1e773b, 0x40292f2f, 0xc0400000, 0x00000000, 0x00000000, 0xbf0f3176, 0x3f5434ed,
      0x3e45beac, 0x40165c14, 0xc0400000, 0x00000000, 0x00000000, 0xbf3d2281, 0x3f2c85c7,
  };
  const std::vector<uint32_t> pinnedVelocities = {
      0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000,  // player
      0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000,  // opponent
      0xbeff0dc0, 0x00000000, 0x3d2f6400, 0x00000000, 0x00000000, 0x00000000,  // waiting, turned
      0xbeff0dc0, 0x00000000, 0x3d2f6400, 0x00000000, 0x3f32c136, 0x00000000,  // waiting, turning
      0x33d621ee, 0x33800000, 0xb951b9f4, 0x348c5844, 0x32b9b670, 0xb435cc28,  // crate
      0x3f57848c, 0x368a0000, 0x3e91a4e8, 0x3f11a50a, 0xb80c31c0, 0xbfd78486,  // ball
      0x3ff10e41, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000,  // hook
      0x3ff72a10, 0xbb5f3ec0, 0x00000000, 0x00000000, 0x00000000, 0x3ea51f1b,  // chain
      0x3ff9ab36, 0x3c68e830, 0x00000000, 0x00000000, 0x00000000, 0x3be19ee0,
      0x3ffc6ca3, 0x3c0159a0, 0x00000000, 0x00000000, 0x00000000, 0x3dc139c8,
  };
  // clang-format on
  const std::vector<uint32_t> now = Poses(bodies);
  EXPECT_EQ(now, pinned) << "now:\n" << Listed(now, 7);
  const std::vector<uint32_t> velocities = Velocities(bodies);
  EXPECT_EQ(velocities, pinnedVelocities) << "now:\n" << Listed(velocities, 6);
}

}  // namespace
}  // namespace engine
