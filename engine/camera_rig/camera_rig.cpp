// Camera rigs: what pose each asks for, and following with damping.
#include "engine/camera_rig/camera_rig.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animated_property.h"
#include "engine/camera_rig/camera_brain.h"
#include "engine/camera_rig/target_group.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"

namespace engine {

// Works out the pose a virtual camera asks for, from its own transform or from a followed object
// or group. FollowPoint finds the point and distance to frame; Advance moves smoothed_ towards
// that point; Pose swaps smoothed_ in and places the camera with FramedPosition. Advance should
// run once per frame before Pose, or the pose shows the previous frame's smoothing. Enabling and
// disabling enter the rig in the CameraRigSystem and take it out.
void CameraRig::SetFollow(Transform* target) {
  follow = target ? Handle<GameObject>(&target->gameObject()) : Handle<GameObject>();
  damped_ = false;  // a new target is framed at once, not swept to
}

// A target without a group is cached too: group_ is then empty while both keys still match, so the
// lookup is not repeated.
const CameraTargetGroup* CameraRig::GroupOf(const GameObject& target) const {
  const uint64_t version = world().HierarchyVersion();
  if (groupOf_ != &target || groupVersion_ != version) {
    group_ = target.GetComponent<CameraTargetGroup>();
    groupOf_ = &target;
    groupVersion_ = version;
  }
  return group_.Get();
}

// `lens` may be null only when `distance` is null too, as in Advance, because the lens is needed
// just for the fit.
bool CameraRig::FollowPoint(const Lens* lens, Vec3& point, float* distance) const {
  const GameObject* target = follow.Get();
  if (!target || !target->ActiveInHierarchy()) return false;
  const float nearest = std::max(cameraDistance, 0.01f);
  if (distance) *distance = nearest;
  point = target->transform().Position();
  if (const CameraTargetGroup* group = GroupOf(*target); group && group->IsActiveAndEnabled()) {
    ViewBounds bounds;
    if (!group->Bounds(transform().Rotation(), bounds)) return true;  // an empty group: its own object
    // With cameraDistance 6 and maximumDistance 40, a fit of 3 gives 6, 25 stays 25, and 60 gives
    // 40. The upper limit is never below `nearest`, since std::clamp needs its bounds in order.
    point = bounds.center;
    if (distance)
      *distance = std::clamp(FitDistance(bounds, *lens, groupFramingSize), nearest, std::max(maximumDistance, nearest));
  }
  return true;
}

// Losing the target clears damped_, so a target that comes back is framed at once. With damping 1,
// a step of 0.1 s closes 1 - exp(-0.3), about 26% of the gap, and two steps of 0.05 s close the
// same share.
void CameraRig::Advance(float dt) {
  Vec3 point;
  if (damping <= 0.0f || !FollowPoint(nullptr, point, nullptr)) {
    damped_ = false;
    return;
  }
  if (!damped_) {
    smoothed_ = point;
    damped_ = true;
    return;
  }
  // Exponential approach: about 95% of a gap is closed in `damping` seconds, whatever the frame rate.
  smoothed_ += (point - smoothed_) * (1.0f - std::exp(-3.0f * std::max(dt, 0.0f) / damping));
}

CameraPose CameraRig::Pose(const Lens& lens) const {
  CameraPose pose;
  pose.rotation = transform().Rotation();
  Vec3 point;
  float distance;
  if (!FollowPoint(&lens, point, &distance)) {
    // The world position already contains the local one, so no offset is added here.
    pose.position = transform().Position();
    return pose;
  }
  // Before the first Advance after enabling or a change of target, smoothed_ is stale and the raw
  // point is used.
  if (damping > 0.0f && damped_) point = smoothed_;
  pose.position = FramedPosition(point, pose.rotation, distance, screenX, screenY, lens) +
                  pose.rotation * transform().LocalPosition();
  return pose;
}

// During a blend only the incoming rig is live, since Step replaces live_ as the blend starts.
bool CameraRig::IsLive() const {
  const auto* system = world().FindSystem<CameraRigSystem>();
  if (!system) return false;
  for (const CameraBrain* b : system->brains_)
    if (b->LiveRig() == this) return true;
  return false;
}

void CameraRig::OnEnable() {
  // No Advance reaches a disabled rig, so its old smoothed point must not be picked up again.
  damped_ = false;
  world().GetSystem<CameraRigSystem>().Add(*this);
}

void CameraRig::OnDisable() { world().GetSystem<CameraRigSystem>().Remove(*this); }

namespace {
const Registration<CameraRig> kCameraRig("CameraRig", [](auto& t) {
  t.Field("priority", &CameraRig::priority);
  t.Field("follow", &CameraRig::follow);
  t.Field("cameraDistance", &CameraRig::cameraDistance);
  t.Field("screenX", &CameraRig::screenX);
  t.Field("screenY", &CameraRig::screenY);
  t.Field("groupFramingSize", &CameraRig::groupFramingSize);
  t.Field("maximumDistance", &CameraRig::maximumDistance);
  t.Field("damping", &CameraRig::damping);
});
// A scripted camera move (an intro) may key the framing besides the rig's transform.
const AnimatedFloat<CameraRig> kRigDistance(
    "CameraRig", "cameraDistance", [](CameraRig& r, float v) { r.cameraDistance = v; },
    [](const CameraRig& r) { return r.cameraDistance; });
const AnimatedFloat<CameraRig> kRigScreenX(
    "CameraRig", "screenX", [](CameraRig& r, float v) { r.screenX = v; }, [](const CameraRig& r) { return r.screenX; });
const AnimatedFloat<CameraRig> kRigScreenY(
    "CameraRig", "screenY", [](CameraRig& r, float v) { r.screenY = v; }, [](const CameraRig& r) { return r.screenY; });
}  // namespace

}  // namespace engine
