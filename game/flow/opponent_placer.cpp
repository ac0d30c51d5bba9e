// Opponent placement (see opponent_placer.h).
#include "game/flow/opponent_placer.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/animation/controller.h"
#include "engine/audio/audio_fields.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/path/path_component.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/tweens.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/attributes.h"
#include "game/core/events.h"

namespace game {

namespace {

// Keeps a figure strolling in the background until it is called in as the opponent. OnCreate moves
// the fighter settings into the placer and removes those components, PathStart loops the stroll,
// and Activate puts the components back and sends the figure to its stand. OnUpdate derives the
// run animation and the facing from how far the figure really moved, so it serves the stroll and
// both walks alike. The strolls and walks share moveTween_, which is killed before another one
// starts.
constexpr float kStrollSecondsPerPoint = 4.0f;
constexpr int kStrollResolution = 3;
constexpr float kStandWalkSeconds = 1.5f;
constexpr float kCloserWalkSeconds = 2.5f;

// Drops the height, so turning and movement are judged on the ground plane and a slope or step
// doesn't tilt the figure.
engine::Vec3 Flat(engine::Vec3 v) {
  v.y = 0.0f;
  return v;
}

}  // namespace

engine::Vec3 OpponentPlacer::GetCorrectedTarget(const engine::Vec3& source) {
  engine::World* world = engine::World::CurrentOrNull();
  if (!world) return source;
  engine::RaycastHit hit;
  const engine::LayerMask ground = engine::Layers::GetMask({"Default", "Environment"});
  // With a source at height 0 the ray covers heights 5 down to -5, so ground slightly above the
  // source is found as well.
  if (world->GetSystem<engine::Physics>().Raycast(source + engine::kUp * 5.0f, -engine::kUp, hit, 10.0f, ground))
    return hit.point;
  return source;
}

engine::Vec3 OpponentPlacer::GetClosePointToPlayer() {
  engine::World* world = engine::World::CurrentOrNull();
  const FighterController* player = Fighter::Player.Get();
  if (!world || !player) return engine::Vec3(0.0f);
  const engine::Vec3 at = player->transform().Position();
  const engine::Vec3 p = at - engine::kForward * 1.1f;
  engine::GameObject* tagged = world->FindWithTag("Path");
  // Without a tagged object, or with one that carries no path component, the stand falls back to
  // the point beside the player computed above.
  engine::BezierPathComponent* path = tagged ? tagged->GetComponent<engine::BezierPathComponent>() : nullptr;
  if (!path) return GetCorrectedTarget(p);
  return GetCorrectedTarget(path->PointAtDistance(path->ClosestDistance(at) + 1.5f));
}

void OpponentPlacer::OnCreate() {
  // An occupied slot is left alone, so a second figure with the same index strolls without being
  // registered.
  if (!WaitingOpponentList.count(overrideIndex)) WaitingOpponentList[overrideIndex] = this;
  animator_ = GetComponent<engine::Animator>();
  // A figure strolling behind the ring is background, as the crowd is: its animation updates at
  // half the frame rate until it is called into the fight.
  if (animator_) {
    animatorInterval_ = animator_->frameInterval;
    // The larger interval wins: an animator already set to 3 stays at 3, and one at 1 goes to 2.
    animator_->frameInterval = std::max(animator_->frameInterval, kWaitingFrameInterval);
  }
  // Seeds the movement measure, so the first update doesn't take the distance from the world's
  // origin for a step.
  prevPosition_ = transform().Position();
  // The placer walks the figure itself (the strolls, the walk-in): its body follows, and falls and
  // collides again as a fighter's once the placer is done.
  if (engine::Rigidbody* body = GetComponent<engine::Rigidbody>()) {
    bodyWasKinematic_ = body->isKinematic;
    body->isKinematic = true;
  }
  // Strolling outside the ropes it touches nothing: it leaves the simulation until it is called in.
  SetPhysical(false);
  // The positions are read once here, so moving a way point later doesn't change the stroll. Empty
  // handles are skipped.
  path.clear();
  for (const auto& point : wayPoints)
    if (const engine::GameObject* o = point.Get()) path.push_back(o->transform().Position());
  // While it waits the figure is no fighter: its settings stay here until it is activated.
  if (FighterController* fc = GetComponent<FighterController>()) {
    // Copied before the component is destroyed, because Activate fills a new one from these
    // values.
    isNotHumanoid = fc->isNotHumanoid;
    allowedComboCount = fc->allowedComboCount;
    useDefaultSoundSet = fc->useDefaultSoundSet;
    punchAndKickSounds = fc->punchAndKickSounds;
    world().Destroy(*fc);
  }
  if (FighterData* data = GetComponent<FighterData>()) {
    iconOffset = data->UIIconOffset;
    iconAngles = data->UIIconAngles;
    screenX = data->screenX;
    cameraDistance = data->cameraDistance;
    cameraAngle = data->cameraAngle;
    world().Destroy(*data);
  }
}

void OpponentPlacer::OnEnable() { AddEvent(EventName::PlayerWin, IntAction::Of<&OpponentPlacer::GetCloser>(this)); }

void OpponentPlacer::OnStart() { PathStart(0); }

void OpponentPlacer::LeaveList() {
  // A figure that leaves the scene frees its slot, whoever registered it.
  WaitingOpponentList.erase(overrideIndex);
}

void OpponentPlacer::OnDisable() {
  BrioBase::OnDisable();
  LeaveList();
}

void OpponentPlacer::SetPhysical(bool on) {
  if (engine::Rigidbody* body = GetComponent<engine::Rigidbody>()) body->SetEnabled(on);
  if (engine::Collider* c = GetComponent<engine::Collider>()) c->SetEnabled(on);
}

void OpponentPlacer::OnDestroy() {
  BrioBase::OnDestroy();
  LeaveList();
  // The stroll's completion callback holds this placer, so the tween must not outlive it.
  moveTween_.Kill();
  if (engine::Rigidbody* body = GetComponent<engine::Rigidbody>()) body->isKinematic = bodyWasKinematic_;
}

// Each completed stroll calls this again with 2, so the figure rests 2 to 5 seconds between
// strolls, while the first one starts after 0 to 3. Five points at speed 2 take 4 / 2 * 5 = 10
// seconds. An empty path or an activated figure ends the loop.
void OpponentPlacer::PathStart(int val) {
  if (disabled || path.empty()) return;
  moveTween_.Kill();
  const float duration = kStrollSecondsPerPoint / std::max(0.01f, pathMoveSpeed) * float(path.size());
  const float delay = world().random().Range(0.0f, 3.0f) + float(val);
  moveTween_ = engine::Tweens::Path(transform(), path, duration, pathType, kStrollResolution)
                   .SetDelay(delay)
                   .SetRealTime()
                   .OnComplete([this] { PathStart(2); });
}

void OpponentPlacer::TurnTowards(const engine::Vec3& direction, float dt) {
  const engine::Vec3 d = Flat(direction);
  const float len = glm::length(d);
  if (len < 1e-6f) return;
  const engine::Vec3 forward = Flat(transform().Forward());
  // Covers a share of the remaining difference each frame, about 0.13 at 60 frames per second. The
  // cap at 1 prevents overshooting on a long frame.
  const engine::Vec3 facing = forward + (d / len - forward) * std::min(1.0f, 8.0f * dt);
  // Nearly opposite directions can cancel out in the blend, and a zero vector can't be normalized.
  if (glm::dot(facing, facing) > 1e-8f) transform().SetForward(glm::normalize(facing));
}

void OpponentPlacer::OnUpdate() {
  static const int kRun = engine::Animator::StringToHash("Run");
  static const int kRunSpeed = engine::Animator::StringToHash("RunSpeed");
  const float dt = world().time().deltaTime;
  const engine::Vec3 now = transform().Position();
  const engine::Vec3 d = Flat(now - prevPosition_);
  prevPosition_ = now;
  // A squared distance: the threshold 0.00001 below means about 0.003 units in a frame.
  const float moved = glm::dot(d, d);
  // Controllers without a walk take the stroll standing.
  const engine::AnimatorController* controller = animator_ ? animator_->Controller() : nullptr;
  engine::Animator* a = controller && controller->FindParameter(kRun) >= 0 ? animator_ : nullptr;
  if (moved > 0.00001f) {
    // sleepTime_ is the last frame the figure stood still, so the run animation starts only after
    // 0.2 seconds of unbroken movement.
    if (world().time().time - sleepTime_ > 0.2) {
      if (a) {
        a->SetBool(kRun, true);
        // A squared step of 0.001 at path speed 1 gives 0.5. RunSpeed then eases towards that
        // target instead of jumping.
        const float target = std::clamp(moved * 500.0f / std::max(0.01f, pathMoveSpeed), 0.0f, 1.0f);
        const float speed = a->GetFloat(kRunSpeed);
        a->SetFloat(kRunSpeed, speed + (target - speed) * std::min(1.0f, 2.0f * dt));
      }
    }
    if (moved > 0.00005f) TurnTowards(d, dt);
    return;
  }
  if (a) a->SetBool(kRun, false);
  sleepTime_ = world().time().time;
  const FighterController* player = Fighter::Player.Get();
  if (!player) return;
  const engine::Vec3 toPlayer = Flat(player->transform().Position() - now);
  TurnTowards(toPlayer, dt);
  // An activated figure that stands still and faces the player within about 8 degrees no longer
  // needs its placer. Destroying it also gives the body its kinematic setting back, through
  // OnDestroy.
  if (disabled && glm::dot(toPlayer, toPlayer) > 1e-8f &&
      glm::dot(Flat(transform().Forward()), glm::normalize(toPlayer)) > 0.99f)
    world().Destroy(*this);
}

void OpponentPlacer::Activate(bool isBoss) {
  WaitingOpponentList.erase(overrideIndex);
  SetPhysical(true);
  if (animator_) animator_->frameInterval = animatorInterval_;
  // The object stays inactive while the fighter components are added and filled, and is switched
  // on only once their settings are in place.
  gameObject().SetActive(false);
  FighterController* fc = &gameObject().AddComponent<FighterController>();
  FighterData* data = &gameObject().AddComponent<FighterData>();
  if (fc) {
    fc->isOpponent = true;
    fc->isNotHumanoid = isNotHumanoid;
    fc->allowedComboCount = allowedComboCount;
    fc->isBoss = isBoss;
    fc->useDefaultSoundSet = useDefaultSoundSet;
    fc->punchAndKickSounds = punchAndKickSounds;
  }
  if (data) {
    data->UIIconOffset = iconOffset;
    data->UIIconAngles = iconAngles;
    data->screenX = screenX;
    data->cameraDistance = cameraDistance;
    data->cameraAngle = cameraAngle;
  }
  gameObject().SetActive(true);
  // Set before the walk-in starts: from here PathStart refuses to stroll, and OnUpdate may remove
  // the placer.
  disabled = true;
  moveTween_.Kill();
  moveTween_ = engine::Tweens::Move(transform(), GetClosePointToPlayer(), kStandWalkSeconds);
}

void OpponentPlacer::GetCloser(int) {
  // Only the figure of the current level's slot reacts: level 6 gives (6 - 1) % 4 = 1.
  if (overrideIndex != (Attributes::ProgressLevelCache() - 1) % 4) return;
  const FighterController* player = Fighter::Player.Get();
  if (!player) return;
  // An empty path makes PathStart return at once, so no further stroll interrupts the watching.
  path.clear();
  moveTween_.Kill();
  const engine::Transform& p = player->transform();
  const engine::Vec3 here = transform().Position();
  const engine::Vec3 to = p.Position() - here;
  const engine::Vec3 u = glm::dot(to, to) > 1e-8f ? glm::normalize(to) : engine::Vec3(0.0f);
  const float f = glm::dot(u, p.Forward());
  const float r = glm::dot(u, p.Right());
  // A positive r means the figure is on the player's left, so the target is put on the left too
  // and the figure needn't cross over.
  const float side = r > 0.0f ? -1.0f : 1.0f;
  const engine::Vec3 target = GetCorrectedTarget(p.Position() + p.Right() * side * 3.0f + p.Forward() * 3.5f);
  // A figure in front of the player stays put if the target, roughly 4.6 units from the player on
  // level ground, is no nearer than where it stands. One behind the player (f above 0) always
  // walks round to the front.
  if (f <= 0.0f && glm::distance(target, p.Position()) >= glm::distance(here, p.Position())) return;
  moveTween_ = engine::Tweens::Move(transform(), target, kCloserWalkSeconds);
}

namespace {
// Only the values set in the scene are fields here; those taken over in OnCreate are not.
const engine::Registration<OpponentPlacer> kOpponentPlacer("OpponentPlacer", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("overrideIndex", &OpponentPlacer::overrideIndex);
  t.Field("wayPoints", &OpponentPlacer::wayPoints);
  t.Field("pathMoveSpeed", &OpponentPlacer::pathMoveSpeed);
  t.Field("pathType", &OpponentPlacer::pathType);
  t.Operation("GetCloser", &OpponentPlacer::GetCloser);
  t.Operation("PathStart", &OpponentPlacer::PathStart);
});
}  // namespace

}  // namespace game
