// A group of objects a camera rig can follow as one: its rig frames the bounds of the members'
// spheres. A member's weight pulls it towards the group's weighted average (weight 1 of the
// heaviest member: where it is; lighter: part of the way in, with its radius shrunk alike; 0 or a
// destroyed or inactive target: left out), so a member can be framed half-heartedly.
#pragma once

#include <vector>

#include "engine/camera_rig/framing.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"

namespace engine {

struct CameraTargetMember {
  Handle<GameObject> target;
  float weight = 1.0f;
  float radius = 0.5f;  // metres around the target that must stay in view

  template <class B>
  static void DescribeFields(B& b) {
    b.Field("target", &CameraTargetMember::target);
    b.Field("weight", &CameraTargetMember::weight);
    b.Field("radius", &CameraTargetMember::radius);
  }
};

class CameraTargetGroup : public Component {
 public:
  std::vector<CameraTargetMember> members;

  // Sets member `index`'s target, adding members (weight 1, radius 0.5) up to it when needed.
  void SetTarget(int index, Transform* target);
  // Whether any member counts (a live, active target with a weight above 0).
  bool HasMembers() const;
  // The members' bounds in the axes of `rotation`. False when no member counts.
  bool Bounds(const Quat& rotation, ViewBounds& out) const;
};

}  // namespace engine
