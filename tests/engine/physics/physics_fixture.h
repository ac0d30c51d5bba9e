// Builds physics scenes in code for the physics tests.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine::testing {

class PhysicsTest : public ::testing::Test {
 protected:
  Physics& physics() { return world.GetSystem<Physics>(); }

  // A static box: position of its centre, full size, layer.
  BoxCollider& Box(const char* name, Vec3 at, Vec3 size, int layer = Layers::kDefault, Transform* parent = nullptr) {
    GameObject& o = world.CreateObject(name, parent);
    o.SetLayer(layer);
    o.transform().SetPosition(at);
    auto& box = o.AddComponent<BoxCollider>();
    box.size = size;
    return box;
  }
  // A 10 x 1 x 10 floor whose top is at y = 0.
  BoxCollider& Ground(int layer = Layers::kDefault) { return Box("Ground", {0, -0.5f, 0}, {10, 1, 10}, layer); }

  // A rigid body on a new object, with a collider of type C.
  template <class C = BoxCollider>
  Rigidbody& Body(const char* name, Vec3 at, bool kinematic = false) {
    GameObject& o = world.CreateObject(name);
    o.transform().SetPosition(at);
    o.AddComponent<C>();
    auto& rb = o.AddComponent<Rigidbody>();
    rb.isKinematic = kinematic;
    return rb;
  }

  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Frame(world.time().fixedDeltaTime);
  }

  World world;
};

}  // namespace engine::testing
