// The ragdoll teddy toy: controller, follow camera and springs.
#include "game/presentation/teddy3d.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"

namespace game {

using engine::Key;
using engine::Vec3;

// Paths from the teddy's root, in the order of BodyBones. The pelvis must stay first, because the
// camera looks it up as entry 0; the whole list also names the bones of a ragdoll made in Setup.
const std::array<const char*, Teddy3d::kBoneCount> Teddy3d::kBonePaths = {
    "ROOT/Teddy 1/Teddy Pelvis",
    "ROOT/Teddy 1/Teddy Pelvis/Teddy L Thigh",
    "ROOT/Teddy 1/Teddy Pelvis/Teddy L Thigh/Teddy L Calf",
    "ROOT/Teddy 1/Teddy Pelvis/Teddy R Thigh",
    "ROOT/Teddy 1/Teddy Pelvis/Teddy R Thigh/Teddy R Calf",
    "ROOT/Teddy 1/Teddy Pelvis/Teddy Spine/Teddy Spine1",
    "ROOT/Teddy 1/Teddy Pelvis/Teddy Spine/Teddy Spine1/Teddy Neck/Teddy Head",
    "ROOT/Teddy 1/Teddy Pelvis/Teddy Spine/Teddy Spine1/Teddy L Clavicle/Teddy L UpperArm",
    "ROOT/Teddy 1/Teddy Pelvis/Teddy Spine/Teddy Spine1/Teddy L Clavicle/Teddy L UpperArm/Teddy L Forearm",
    "ROOT/Teddy 1/Teddy Pelvis/Teddy Spine/Teddy Spine1/Teddy R Clavicle/Teddy R UpperArm",
    "ROOT/Teddy 1/Teddy Pelvis/Teddy Spine/Teddy Spine1/Teddy R Clavicle/Teddy R UpperArm/Teddy R Forearm",
};

// Shared by all cameras and teddies: GoLimp sets it, ResetTeddy and the camera's start clear it,
// and OnLateUpdate reads it to choose what to follow.
bool CameraTeddy3d::dead = false;

namespace {

// Where the nine ground rays start, from the teddy's position (its feet).
constexpr std::array<Vec3, 9> kGroundRays = {
    Vec3(0.18f, 0.05f, 0.15f),   Vec3(0.18f, 0.05f, -0.15f), Vec3(-0.18f, 0.05f, 0.15f),
    Vec3(-0.18f, 0.05f, -0.15f), Vec3(0.0f, 0.05f, 0.0f),    Vec3(-0.087f, 0.075f, 0.0f),
    Vec3(0.087f, 0.075f, 0.0f),  Vec3(0.0f, 0.075f, -0.08f), Vec3(0.0f, 0.075f, 0.08f)};
// Slightly longer than the start heights: a ray from 0.05 reaches 0.035 below the feet and one
// from 0.075 reaches 0.01, so small unevenness still counts as ground.
constexpr float kGroundRay = 0.085f;
// Where the four bump rays start, at shin and head height.
constexpr std::array<Vec3, 4> kBumpRays = {Vec3(-0.2f, 0.35f, 0.0f), Vec3(-0.2f, 1.0f, 0.0f), Vec3(0.2f, 0.35f, 0.0f),
                                           Vec3(0.2f, 1.0f, 0.0f)};
constexpr float kBumpRay = 0.33f;

bool IsEnemy(const engine::RaycastHit& h) {
  const engine::GameObject* o = h.gameObject();
  return o && o->CompareTag("enemy");
}

}  // namespace

void Teddy3d::OnStart() { Setup(); }

// Called from OnStart, from each fixed step and from ResetTeddy, so whichever comes first does the
// work and the flag turns the rest away. The bones and ragdoll belong to the object tagged
// "Player", or to this one if there is none; the animator, body and collider are taken from this
// object.
void Teddy3d::Setup() {
  if (setUp_) return;
  setUp_ = true;
  engine::GameObject* teddy = world().FindWithTag("Player");
  if (!teddy) teddy = &gameObject();
  Teddy = engine::Handle<engine::GameObject>(teddy);
  anim = engine::Handle<engine::Animator>(GetComponent<engine::Animator>());
  rigid = engine::Handle<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
  collider_ = engine::Handle<engine::Collider>(GetComponent<engine::Collider>());
  trans = &transform();
  jumpforce = 100.0f;
  forcedir = Vec3(1.0f, 0.0f, 0.0f);
  active = true;
  randomTime = 12.0f;
  timeCounter = 0.0f;
  fallCounter = 0.0f;
  if (!rigid) engine::Log::Warning("Teddy3d on \"{}\" has no Rigidbody: it stands still", gameObject().Name());
  if (engine::Animator* a = anim.Get()) a->SetInteger("idle", 300);

  for (int i = 0; i < kBoneCount; ++i) {
    engine::Transform* bone = teddy->transform().Find(kBonePaths[size_t(i)]);
    BodyBones[size_t(i)] = engine::Handle<engine::GameObject>(bone ? &bone->gameObject() : nullptr);
  }
  // The ragdoll rests until the teddy goes limp; it is made here when the scene has none.
  engine::Ragdoll* doll = teddy->GetComponent<engine::Ragdoll>();
  // A new ragdoll needs its bone paths before Bind, and Rest comes last so that it starts out
  // inactive.
  if (!doll) {
    doll = &teddy->AddComponent<engine::Ragdoll>();
    doll->bones.assign(kBonePaths.begin(), kBonePaths.end());
  }
  ragdoll_ = engine::Handle<engine::Ragdoll>(doll);
  doll->Bind();
  doll->Rest();
}

bool Teddy3d::Probe(const Vec3& from, const Vec3& direction, engine::RaycastHit& out, float length) {
  // Leaves out the teddy's own layer, so rays that start inside its body do not hit it. Anything
  // else on that layer is missed as well.
  const engine::LayerMask mask = engine::Layers::kEverything & ~engine::Layers::MaskOf(gameObject().Layer());
  return engine::Physics::Get().Raycast(from, direction, out, length, mask);
}

// One control step. The order matters: ground, slope and speed are measured first and the moves
// below rely on them. `speed` is the value from the start of the step, so a velocity set here is
// not seen by the speed tests until a later step.
void Teddy3d::OnFixedUpdate() {
  Setup();
  engine::Rigidbody* body = rigid.Get();
  engine::Animator* a = anim.Get();
  if (!body || !a) return;
  const engine::InputSystem& input = engine::InputSystem::Get();
  const float dt = world().time().fixedDeltaTime;
  const Vec3 position = trans->Position();

  // 1. Now and then another idle.
  if (timeCounter > randomTime) {
    // The first change comes after 12 seconds; from then on each wait is drawn anew, in whole
    // seconds.
    a->SetInteger("idle", world().random().Range(0, 1200));
    randomTime = float(world().random().Range(1, 12));
    timeCounter = 0.0f;
  }
  timeCounter += dt;

  // 2. On the ground when any of nine short rays down meets something.
  bool grounded = false;
  for (const Vec3& offset : kGroundRays)
    if (Probe(position + offset, Vec3(0, -1, 0), hit, kGroundRay)) {
      grounded = true;
      break;
    }
  a->SetBool("grounded", grounded);
  gr = grounded;
  // Time spent in the air without a break; any step on the ground sets it back to zero.
  fallCounter = grounded ? 0.0f : fallCounter + dt;

  // 3. Walking or running.
  walk = input.GetKey(Key::LeftShift);
  a->SetBool("walk", walk);

  // 4. Along the slope underfoot.
  if (Probe(position + Vec3(0, 0.05f, 0), Vec3(0, -1, 0), hit, engine::kInfinity)) {
    const Vec3 n = hit.normal;
    // The facing direction laid flat on the slope, then reversed. On level ground, facing (0, 0,
    // 1), it gives (0, 0, -1), which is why W below uses negative factors to go forward and S
    // positive ones to go back.
    const Vec3 along = -glm::cross(glm::cross(n, trans->Forward()), n);
    // Facing straight along the normal leaves almost no length, and normalizing that would give
    // invalid numbers; the last direction is kept instead, as it is when the ray finds nothing.
    if (glm::length(along) > 1e-5f) forcedir = glm::normalize(along);
  }

  // 5. How fast it goes.
  v3Velocity = body->Velocity();
  speed = glm::length(v3Velocity);
  const float run = input.GetAxisRaw("Vertical");
  a->SetFloat("run", run);

  // 6, 7. Forward and back.
  if (input.GetKey(Key::W) && gr && speed < 5.0f && active) body->SetVelocity(forcedir * (walk ? -1.0f : -4.0f));
  // Takes hold only at a speed of 1 or less, so a teddy running forward must slow down before it
  // can back up.
  if (input.GetKey(Key::S) && gr && speed <= 1.0f && speed > -1.1f && active)
    body->SetVelocity(forcedir * (walk ? 1.0f : 3.0f));

  // 8.
  a->SetFloat("speed", speed);

  // 9. Turning.
  if (input.GetKey(Key::D) && gr && active) {
    trans->Rotate(Vec3(0, 3, 0));
    if (run == 0.0f) a->SetInteger("turn", 1);
  } else if (input.GetKey(Key::A) && gr && active) {
    trans->Rotate(Vec3(0, -3, 0));
    if (run == 0.0f) a->SetInteger("turn", -1);
  } else {
    a->SetInteger("turn", 0);
  }

  // 10. Jumping, from standing or on the run.
  if (input.GetKey(Key::Space) && gr && active) {
    // Blocks walking, turning and another jump until Activate or ResetTeddy sets it again.
    active = false;
    if (run <= 0.0f) {
      a->Play("jumpin");
      // Acceleration ignores mass and acts for one step: 100 * 1.5 = 150, which over a step of
      // 0.02 s would add 3 to the upward speed.
      body->AddForce(Vec3(0, 1, 0) * jumpforce * 1.5f, engine::ForceMode::Acceleration);
    } else {
      a->Play("jumprunin");
      body->AddForce((trans->Forward() * 0.07f + Vec3(0, 2.5f, 0)) * jumpforce, engine::ForceMode::Acceleration);
    }
  }

  // 11, 12. Knocked over by an obstacle in front or behind.
  const Vec3 forward = trans->Forward();
  // The first ray to hit anything ends the search, and only an "enemy" knocks the teddy over. The
  // push is away from the obstacle, here backward and in the next loop forward.
  for (const Vec3& offset : kBumpRays)
    if (Probe(position + offset, forward, hit2, kBumpRay)) {
      if (IsEnemy(hit2)) {
        body->AddForce(forward * -5.0f, engine::ForceMode::Impulse);
        active = false;
        a->Play("fall2");
      }
      break;
    }
  for (const Vec3& offset : kBumpRays)
    if (Probe(position + offset, -forward, hit2, kBumpRay)) {
      if (IsEnemy(hit2)) {
        body->AddForce(forward * 5.0f, engine::ForceMode::Impulse);
        active = false;
        a->Play("fall1");
      }
      break;
    }

  // 13. Too fast: limp.
  if (speed > kRagdollSpeed) GoLimp();

  // 14. P stands it up again.
  if (input.GetKeyDown(Key::P)) ResetTeddy();
}

// Hands the teddy over from its single body to the ragdoll. The collider, animator and body are
// put out of action before Simulate, so they do not compete with the limp bones, and the ragdoll
// starts with the velocity measured at the start of the step, so the motion carries on.
void Teddy3d::GoLimp() {
  active = false;
  v3VelocityAUX = v3Velocity;
  engine::Rigidbody* body = rigid.Get();
  if (engine::Collider* c = collider_.Get()) c->SetEnabled(false);
  if (engine::Animator* a = anim.Get()) a->SetEnabled(false);
  if (body) body->isKinematic = true;
  fallCounter = 0.0f;
  CameraTeddy3d::dead = true;
  if (engine::Ragdoll* doll = ragdoll_.Get()) doll->Simulate(v3VelocityAUX);
}

// The reverse of GoLimp, and usable when the teddy is not limp. The ragdoll rests before the body
// is moved back near the origin, and the body stays kinematic until the pose and animator are
// restored, so physics takes over only at the end.
void Teddy3d::ResetTeddy() {
  Setup();
  if (engine::Ragdoll* doll = ragdoll_.Get()) doll->Rest();
  CameraTeddy3d::dead = false;
  engine::Rigidbody* body = rigid.Get();
  if (body) {
    body->SetPosition(Vec3(0, 0.1f, 0));
    body->SetRotation(engine::Quat(1, 0, 0, 0));
    body->SetVelocity(Vec3(0.0f));
    body->SetAngularVelocity(Vec3(0.0f));
  }
  if (engine::Collider* c = collider_.Get()) c->SetEnabled(true);
  if (engine::Animator* a = anim.Get()) {
    a->SetEnabled(true);
    a->Play("static");
    a->SetFloat("run", 0.0f);
    a->SetBool("walk", false);
  }
  active = true;
  if (body) body->isKinematic = false;
  fallCounter = 0.0f;
}

// Gives the controls back after a jump or a knock-over; it is registered below as an operation, so
// it can be called by name.
void Teddy3d::Activate(int) { active = true; }

bool Teddy3d::IsRagdoll() const {
  const engine::Ragdoll* doll = ragdoll_.Get();
  return doll && doll->IsSimulated();
}

// ---- the camera -------------------------------------------------------------------------------------

void CameraTeddy3d::OnStart() {
  // A second start must not clear `dead` while the teddy is limp.
  if (setUp_) return;
  setUp_ = true;
  dead = false;
  engine::GameObject* teddy = Teddy.Get();
  if (!teddy) {
    engine::Log::Warning("CameraTeddy3d on \"{}\" has no Teddy to follow", gameObject().Name());
    return;
  }
  trans = &teddy->transform();
  engine::Transform* pelvis = teddy->transform().Find(Teddy3d::kBonePaths[0]);
  Teddy2 = engine::Handle<engine::GameObject>(pelvis ? &pelvis->gameObject() : nullptr);
  trans2 = pelvis;
}

void CameraTeddy3d::OnLateUpdate() {
  // Also guards the plain pointers `trans` and `trans2`, which are used only while the teddy's
  // handle still resolves.
  if (!Teddy.Get()) return;
  // A limp teddy's bones move without its root, so the view follows the pelvis, or stays on the
  // root if no pelvis was found.
  const bool onPelvis = dead && Teddy2.Get();
  const engine::Transform* target = onPelvis ? trans2 : trans;
  const float height = onPelvis ? 1.75f : 2.0f;
  const Vec3 at = target->Position();
  // The offset is in world axes and does not turn with the teddy: a target at (1, 0, 2) puts the
  // camera at (1, 2, 7) when it follows the root.
  transform().SetPosition(at + Vec3(0, height, 5));
  transform().LookAt(at);
}

// ---- springs ------------------------------------------------------------------------------------------

void Spring::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  // Plays for a limp teddy too, but the throw below skips a kinematic body. The speed added is
  // force over mass: a force of 10 on a mass of 2 adds 5 upward, and the lower bound on mass
  // prevents division by zero.
  if (engine::Animator* a = GetComponent<engine::Animator>()) a->Play("spring");
  // The impulse takes effect now, as a velocity: a velocity the teddy's controls set at the next
  // step would otherwise replace an impulse still waiting for that step, and a running teddy would
  // never be thrown.
  if (engine::Rigidbody* body = other.AttachedRigidbody(); body && !body->isKinematic)
    body->SetVelocity(body->Velocity() + Vec3(0, force / std::max(body->mass, 1e-4f), 0));
}

namespace {

const engine::Registration<Teddy3d> kTeddy3d("Teddy3d", [](auto& t) {
  t.Field("jumpforce", &Teddy3d::jumpforce);
  t.Operation("Activate", &Teddy3d::Activate);
});

const engine::Registration<CameraTeddy3d> kCameraTeddy3d("CameraTeddy3d",
                                                         [](auto& t) { t.Field("Teddy", &CameraTeddy3d::Teddy); });

// Registered as "spring" in lower case, unlike the class name, so anything naming this type must
// use that spelling.
const engine::Registration<Spring> kSpring("spring", [](auto& t) { t.Field("force", &Spring::force); });

}  // namespace

}  // namespace game
