// The camera brain and the system that runs it.
#include "engine/camera_rig/camera_brain.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace engine {

// Picks one rig per frame and moves each brain's object to the pose that rig asks for, blending
// when the choice changes. Enabled rigs and brains stand in the CameraRigSystem's lists, which
// hold raw pointers, so both must leave on disable. AfterLateUpdate advances the rigs' damping,
// picks the best rig once, and passes it to each brain's Step. Step uses ApplyEase to turn the
// elapsed share of the blend into a mixing weight.
float ApplyEase(BlendEase ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case BlendEase::Cut:
      return 1.0f;
    case BlendEase::Linear:
      return t;
    case BlendEase::EaseIn:
      return t * t;
    case BlendEase::EaseOut:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case BlendEase::EaseInOut:
      return t * t * (3.0f - 2.0f * t);
  }
  return t;
}

Lens CameraBrain::CurrentLens() const {
  if (const Camera* camera = GetComponent<Camera>()) return {camera->fieldOfView, camera->Aspect()};
  return {fieldOfView, aspect};
}

void CameraBrain::Step(CameraRig* best, float dt) {
  if (!best) {
    // With live_ empty, the next rig counts as a change. shown_ stays set, so the camera blends to
    // that rig from where it stands.
    live_.Reset();
    blending_ = false;
    return;  // nothing to show: the camera stays where it is
  }
  const Lens lens = CurrentLens();
  Transform& t = transform();
  if (best != live_.Get()) {
    CameraRig* previous = live_.Get();
    // The first rig after enabling is cut to, since the object's earlier position was not a shot
    // to blend from.
    const bool blend = shown_ && blendSeconds > 0.0f && blendEase != BlendEase::Cut;
    // From the outgoing rig while it is still there to follow; from a standing camera otherwise,
    // and always when a blend is cut short.
    from_ =
        !blending_ && previous && previous->IsActiveAndEnabled() ? Handle<CameraRig>(previous) : Handle<CameraRig>();
    fromPose_ = {t.Position(), t.Rotation()};
    blending_ = blend;
    elapsed_ = 0.0f;
    live_ = Handle<CameraRig>(best);
  }
  CameraPose pose = best->Pose(lens);
  if (blending_) {
    elapsed_ += std::max(dt, 0.0f);
    // The start of the blend moves along with the outgoing rig. Once that rig is disabled,
    // fromPose_ keeps its last value and the blend goes on from there.
    if (CameraRig* from = from_.Get(); from && from->IsActiveAndEnabled()) fromPose_ = from->Pose(lens);
    // At 0.125 s of a 0.5 s EaseInOut blend, t is 0.25 and k is 0.0625 * 2.5, about 0.16.
    const float k = ApplyEase(blendEase, elapsed_ / blendSeconds);
    if (elapsed_ >= blendSeconds) {
      blending_ = false;
      from_.Reset();
    } else {
      pose.position = glm::mix(fromPose_.position, pose.position, k);
      pose.rotation = glm::slerp(fromPose_.rotation, pose.rotation, k);
    }
  }
  t.SetPositionAndRotation(pose.position, pose.rotation);
  shown_ = true;
}

void CameraBrain::OnEnable() {
  shown_ = false;
  live_.Reset();
  blending_ = false;
  auto& brains = world().GetSystem<CameraRigSystem>().brains_;
  brains.push_back(this);
}

void CameraBrain::OnDisable() {
  auto& brains = world().GetSystem<CameraRigSystem>().brains_;
  brains.erase(std::remove(brains.begin(), brains.end(), this), brains.end());
  live_.Reset();
  from_.Reset();
  blending_ = false;
}

CameraRigSystem::CameraRigSystem() {
  rigs_.reserve(32);
  brains_.reserve(4);
}

// Numbers only rise, so a rig that is enabled again gets a new one and wins ties against rigs
// enabled before it.
void CameraRigSystem::Add(CameraRig& rig) {
  rig.enableOrder_ = nextOrder_++;
  rigs_.push_back(&rig);
}

void CameraRigSystem::Remove(CameraRig& rig) {
  rigs_.erase(std::remove(rigs_.begin(), rigs_.end(), &rig), rigs_.end());
}

// Null when no rig is enabled. Enable orders differ, so the result does not depend on list order:
// with priorities 10, 10 and 5, enabled in that order, the second rig wins.
CameraRig* CameraRigSystem::Best() const {
  CameraRig* best = nullptr;
  for (CameraRig* r : rigs_) {
    if (!best || r->priority > best->priority ||
        (r->priority == best->priority && r->enableOrder_ > best->enableOrder_))
      best = r;
  }
  return best;
}

void CameraRigSystem::AfterLateUpdate(World& world) {
  const float scaled = world.time().deltaTime, real = world.time().unscaledDeltaTime;
  // Must come before the brains' steps, because Pose reads the smoothed point. Rigs that are not
  // live advance too, so one that becomes live is already following its target.
  for (CameraRig* r : rigs_) r->Advance(scaled);
  CameraRig* best = Best();
  for (CameraBrain* b : brains_) b->Step(best, b->ignoreTimeScale ? real : scaled);
}

namespace {
const Registration<CameraBrain> kCameraBrain("CameraBrain", [](auto& t) {
  t.Field("blendSeconds", &CameraBrain::blendSeconds);
  t.Field("blendEase", &CameraBrain::blendEase);
  t.Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
  t.Field("fieldOfView", &CameraBrain::fieldOfView);
  t.Field("aspect", &CameraBrain::aspect);
});
}  // namespace

}  // namespace engine
