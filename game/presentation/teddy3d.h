// The ragdoll teddy toy: a teddy moved by a rigid body that idles, walks, runs, turns and jumps under
// the keyboard, is knocked over by obstacles tagged "enemy", goes limp as a ragdoll when it moves too
// fast and stands up again on P. It uses nothing of the game: it runs wherever its objects are put.
//
//   Teddy3d        the controller, on the teddy's root object (tagged "Player"), with its Animator,
//                  Rigidbody, Collider and the Ragdoll over its eleven bones;
//   CameraTeddy3d  the camera that follows the teddy, or its pelvis once it is a ragdoll;
//   spring         a trigger that throws the teddy upwards.
//
// Keys: W forward, S back, A and D turn, left Shift walk instead of run, Space jump, P reset.
#pragma once

#include <array>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace engine {
class Animator;
class Collider;
class GameObject;
class Ragdoll;
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

class Teddy3d : public engine::Component {
 public:
  static constexpr int kBoneCount = 11;
  // The ragdoll bones, in order, as paths under the teddy's root.
  static const std::array<const char*, kBoneCount> kBonePaths;
  // Above this speed (m/s) the teddy goes limp.
  static constexpr float kRagdollSpeed = 11.0f;

  engine::Handle<engine::GameObject> Teddy;
  engine::Handle<engine::Animator> anim;
  engine::Handle<engine::Rigidbody> rigid;
  engine::Transform* trans = nullptr;
  float jumpforce = 100.0f;
  bool gr = false;
  float speed = 0.0f;
  engine::Vec3 v3Velocity{0.0f};
  engine::Vec3 v3VelocityAUX{0.0f};
  engine::Vec3 forcedir{1.0f, 0.0f, 0.0f};
  engine::RaycastHit hit, hit2;
  bool active = true;
  bool walk = false;
  float randomTime = 12.0f;
  float timeCounter = 0.0f;
  float fallCounter = 0.0f;
  std::array<engine::Handle<engine::GameObject>, kBoneCount> BodyBones{};

  // Called by the teddy's animations when a jump or a fall is over.
  void Activate(int = 0);
  // What P does: the standing teddy back at the start, from any state.
  void ResetTeddy();
  bool IsRagdoll() const;

  void OnStart() override;
  void OnFixedUpdate() override;

 private:
  void Setup();
  void GoLimp();
  // The probes ignore the teddy's own layer: its body and bones are never its ground or obstacle.
  bool Probe(const engine::Vec3& from, const engine::Vec3& direction, engine::RaycastHit& out, float length);

  bool setUp_ = false;
  engine::Handle<engine::Collider> collider_;
  engine::Handle<engine::Ragdoll> ragdoll_;
};

class CameraTeddy3d : public engine::Component {
 public:
  // True while the teddy is a ragdoll (shared with Teddy3d).
  static bool dead;

  engine::Handle<engine::GameObject> Teddy;   // scene value: the teddy's root
  engine::Handle<engine::GameObject> Teddy2;  // its pelvis, found on the first frame
  engine::Transform* trans = nullptr;
  engine::Transform* trans2 = nullptr;

  void OnStart() override;
  void OnLateUpdate() override;

 private:
  bool setUp_ = false;
};

// The type registered as "spring".
class Spring : public engine::Component {
 public:
  float force = 10.0f;  // scene value: the upward impulse

  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
