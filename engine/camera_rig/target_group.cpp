// Camera target groups and their bounds.
#include "engine/camera_rig/target_group.h"

#include <algorithm>

#include "engine/core/object.h"

namespace engine {
namespace {

const GameObject* Counting(const CameraTargetMember& m) {
  const GameObject* o = m.target.Get();
  return o && o->ActiveInHierarchy() && m.weight > 0.0f ? o : nullptr;
}

}  // namespace

void CameraTargetGroup::SetTarget(int index, Transform* target) {
  if (index < 0) return;
  if (size_t(index) >= members.size()) members.resize(size_t(index) + 1);
  members[size_t(index)].target = target ? Handle<GameObject>(&target->gameObject()) : Handle<GameObject>();
}

bool CameraTargetGroup::HasMembers() const {
  return std::any_of(members.begin(), members.end(), [](const CameraTargetMember& m) { return Counting(m); });
}

bool CameraTargetGroup::Bounds(const Quat& rotation, ViewBounds& out) const {
  Vec3 average(0.0f);
  float total = 0.0f, heaviest = 0.0f;
  for (const auto& m : members) {
    if (const GameObject* o = Counting(m)) {
      average += o->transform().Position() * m.weight;
      total += m.weight;
      heaviest = std::max(heaviest, m.weight);
    }
  }
  if (total <= 0.0f) return false;
  average /= total;
  const Quat inverse = glm::inverse(rotation);
  Vec3 lo(1e30f), hi(-1e30f);
  for (const auto& m : members) {
    const GameObject* o = Counting(m);
    if (!o) continue;
    const float pull = m.weight / heaviest;
    const Vec3 p = inverse * (average + (o->transform().Position() - average) * pull);
    const float r = std::max(m.radius, 0.0f) * pull;
    lo = glm::min(lo, p - Vec3(r));
    hi = glm::max(hi, p + Vec3(r));
  }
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
