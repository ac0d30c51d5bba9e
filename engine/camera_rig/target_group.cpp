// Camera target groups and their bounds.
#include "engine/camera_rig/target_group.h"

#include <algorithm>
#include <array>

#include "engine/core/object.h"

namespace engine {
namespace {

// Computes the box around a group's weighted spheres, in the axes of a given view. Counting
// decides who takes part, for HasMembers and both passes of Bounds alike. The first pass gathers
// the weighted average and the heaviest weight; the second needs both to pull members inwards and
// grow the box.
const GameObject* Counting(const CameraTargetMember& m) {
  const GameObject* o = m.target.Get();
  return o && o->ActiveInHierarchy() && m.weight > 0.0f ? o : nullptr;
}

}  // namespace

// A null target empties the slot but keeps the member. Index 3 on an empty list creates four
// members; a negative index does nothing.
void CameraTargetGroup::SetTarget(int index, Transform* target) {
  if (index < 0) return;
  if (size_t(index) >= members.size()) members.resize(size_t(index) + 1);
  members[size_t(index)].target = target ? Handle<GameObject>(&target->gameObject()) : Handle<GameObject>();
}

bool CameraTargetGroup::HasMembers() const {
  return std::any_of(members.begin(), members.end(), [](const CameraTargetMember& m) { return Counting(m); });
}

bool CameraTargetGroup::Bounds(const Quat& rotation, ViewBounds& out) const {
  // One look at each member: the rig asks every frame, and a group is a handful of targets (the two
  // fighters), so the counting ones and their positions are noted for the second pass.
  constexpr size_t kNoted = 8;
  std::array<Vec3, kNoted> noted;
  std::array<const CameraTargetMember*, kNoted> counted;
  size_t n = 0;
  bool overflow = false;
  Vec3 average(0.0f);
  float total = 0.0f, heaviest = 0.0f;
  for (const auto& m : members) {
    if (const GameObject* o = Counting(m)) {
      const Vec3 p = o->transform().Position();
      average += p * m.weight;
      total += m.weight;
      heaviest = std::max(heaviest, m.weight);
      if (n < kNoted) {
        noted[n] = p;
        counted[n] = &m;
        ++n;
      } else {
        // The notes are now incomplete, so the second pass goes through all members again.
        overflow = true;
      }
    }
  }
  // Counting members weigh more than 0, so this means none counted; it also guards the divisions
  // by total and heaviest.
  if (total <= 0.0f) return false;
  average /= total;
  const Quat inverse = glm::inverse(rotation);
  Vec3 lo(1e30f), hi(-1e30f);
  const auto take = [&](const CameraTargetMember& m, const Vec3& position) {
    // Members at x = 0 and 10 with weights 1 and 0.5 average 3.33. The lighter one has pull 0.5,
    // so it is framed at 6.67 with half its radius.
    const float pull = m.weight / heaviest;
    const Vec3 p = inverse * (average + (position - average) * pull);
    const float r = std::max(m.radius, 0.0f) * pull;
    lo = glm::min(lo, p - Vec3(r));
    hi = glm::max(hi, p + Vec3(r));
  };
  if (!overflow) {
    for (size_t i = 0; i < n; ++i) take(*counted[i], noted[i]);
  } else {
    for (const auto& m : members)
      if (const GameObject* o = Counting(m)) take(m, o->transform().Position());
  }
  // The centre goes back to world space, while halfSize stays in the view's axes, as FitDistance
  // expects.
  out.center = rotation * ((lo + hi) * 0.5f);
  out.halfSize = (hi - lo) * 0.5f;
  return true;
}

namespace {
const Registration<CameraTargetGroup> kCameraTargetGroup("CameraTargetGroup", [](auto& t) {
  t.Field("members", &CameraTargetGroup::members);
});
}  // namespace

}  // namespace engine
