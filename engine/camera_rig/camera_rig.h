// Virtual cameras: a rig is a place a camera can be, with a priority; the camera brain on the real
// camera puts the camera at the pose of the highest-priority enabled rig (camera_brain.h).
//
// A rig without a follow target asks for its own object's world pose. A rig with one keeps its
// object's world rotation as the view direction and stands where that view shows the target at
// (screenX, screenY) from `cameraDistance` metres (framing.h); when the followed object carries a
// CameraTargetGroup it frames the group's bounds instead, moving back as far as needed (but not
// closer than cameraDistance, nor further than maximumDistance) for the bounds to fill
// groupFramingSize of the view. A following rig's own local position is added as an offset in its
// own axes: keep it at zero in content, and a shake is simply an animation of the rig object that
// keys small offsets (and turns) around that rest, with no code of its own.
#pragma once

#include <cstdint>

#include "engine/camera_rig/framing.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {

class CameraTargetGroup;
class GameObject;

class CameraRig : public Component {
 public:
  int priority = 10;
  Handle<GameObject> follow;
  float cameraDistance = 6.0f;
  float screenX = 0.5f;           // 0 left .. 1 right
  float screenY = 0.5f;           // 0 top .. 1 bottom
  float groupFramingSize = 0.8f;  // share of the view a followed group's bounds fill
  float maximumDistance = 40.0f;
  float damping = 0.0f;  // seconds for the followed point to close most of a gap; 0 follows at once

  void SetFollow(Transform* target);
  // The pose this rig asks for through `lens`. Pure: damping is applied by the brain's update.
  CameraPose Pose(const Lens& lens) const;
  // Whether a brain shows this rig now (blending to it counts).
  bool IsLive() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class CameraRigSystem;
  friend class CameraBrain;
  // The point to frame and (given a distance to fill, and the lens) the distance to frame it from;
  // false without a follow target. Damping follows the point alone.
  bool FollowPoint(const Lens* lens, Vec3& point, float* distance) const;
  void Advance(float dt);
  // The followed object's target group, looked up again only when the follow target or the
  // hierarchy changed (World::HierarchyVersion): several rigs ask every frame.
  const CameraTargetGroup* GroupOf(const GameObject& target) const;
  uint64_t enableOrder_ = 0;
  mutable Handle<CameraTargetGroup> group_;
  mutable const GameObject* groupOf_ = nullptr;
  mutable uint64_t groupVersion_ = 0;
  bool damped_ = false;  // smoothed_ holds a point
  Vec3 smoothed_{0.0f};
};

}  // namespace engine
