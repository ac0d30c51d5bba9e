// Physics steps as a fight has them: two fighters (dynamic capsules that cannot tumble, moved along
// their path every step) standing on floor boxes side by side, two kinematic capsules walking (as an
// opponent does while it is walked in, or comes closer after a win; the waiting ones strolling
// behind the ring are out of the simulation), and a rope of seven jointed kinematic segments at
// rest: what a step costs for the few bodies that move, for a profiler.
#include <benchmark/benchmark.h>

#include <cmath>

#include "alloc_counter.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace {

engine::Rigidbody& Capsule(engine::World& world, const char* name, engine::Vec3 at, bool kinematic) {
  engine::GameObject& o = world.CreateObject(name);
  o.transform().SetPosition(at);
  auto& capsule = o.AddComponent<engine::CapsuleCollider>();
  capsule.radius = 0.3f;
  capsule.height = 1.8f;
  capsule.center = {0, 0.9f, 0};
  auto& body = o.AddComponent<engine::Rigidbody>();
  body.isKinematic = kinematic;
  body.freezeRotation = true;
  return body;
}

void BM_PhysicsStepFight(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < 4; ++i) {
    engine::GameObject& ground = world.CreateObject("Ground");
    ground.transform().SetPosition({float(i % 2) * 20.0f - 10.0f, -0.5f, float(i / 2) * 20.0f - 10.0f});
    ground.AddComponent<engine::BoxCollider>().size = {20, 1, 20};
  }
  engine::GameObject& floor = world.CreateObject("Floor");
  floor.transform().SetPosition({0, -0.25f, 0});
  floor.AddComponent<engine::BoxCollider>().size = {8, 0.5f, 8};
  engine::Rigidbody* fighters[2] = {&Capsule(world, "Player", {-0.35f, 0, 0}, false),
                                    &Capsule(world, "Opponent", {0.35f, 0, 0}, false)};
  engine::Rigidbody* waiting[2] = {&Capsule(world, "Waiting1", {-3, 0, 10}, true),
                                   &Capsule(world, "Waiting2", {3, 0, 10}, true)};
  engine::Rigidbody* previous = nullptr;
  for (int i = 0; i < 7; ++i) {
    engine::GameObject& o = world.CreateObject("Rope");
    o.transform().SetPosition({3.05f, 2.35f, -0.75f + 0.25f * float(i)});
    o.AddComponent<engine::BoxCollider>().size = {0.05f, 0.05f, 0.25f};
    auto& body = o.AddComponent<engine::Rigidbody>();
    body.isKinematic = true;
    auto& joint = o.AddComponent<engine::CharacterJoint>();
    joint.connectedBody = engine::Handle<engine::Rigidbody>(previous);
    previous = &body;
  }
  engine::Physics& physics = world.GetSystem<engine::Physics>();
  float t = 0.0f;
  auto step = [&] {
    t += 0.02f;
    // The fighters sway along their path a little apart; the walking ones walk a slow circle.
    for (int k = 0; k < 2; ++k) {
      const float side = k == 0 ? -1.0f : 1.0f;
      fighters[k]->MovePosition({side * (0.35f + 0.1f * std::sin(t * 3.0f)), 0, 0.2f * std::sin(t)});
      waiting[k]->MovePosition({side * 3.0f + std::cos(t * 0.5f), 0, 10.0f + std::sin(t * 0.5f)});
    }
    physics.FixedStep(world, 0.02f);
  };
  for (int i = 0; i < 200; ++i) step();
  const long long before = bench::Allocations();
  int64_t steps = 0;
  for (auto _ : state) {
    step();
    ++steps;
  }
  state.counters["allocs/step"] = double(bench::Allocations() - before) / double(steps);
}
BENCHMARK(BM_PhysicsStepFight);

}  // namespace

BENCHMARK_MAIN();
