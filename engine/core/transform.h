// The pose of a scene object in its parent's space, and the hierarchy of objects. World values are
// derived lazily: changing a local value marks this transform and its descendants dirty, and the
// world matrix (and, apart from it, the world rotation) is rebuilt on the next read of it. A dirty
// parent always implies dirty children, for each of the two, because rebuilding walks from the top
// down; that is what lets MarkDirty stop early. Most transforms (an animated limb) only ever have
// their matrix read, by the renderer on them, so they never pay for the rotation.
// A move alone (a new local position) changes only the last column of the world matrices below it:
// their turned and scaled 3x3 part (and world rotation) stays, so it is marked apart (linearDirty_,
// with the same rule) and a rebuild after a move alone works out only that column. A value written
// again as the very bytes it holds changes nothing and marks nothing.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/watched.h"

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : object_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *object_; }

  // Local pose, relative to the parent.
  const Vec3& LocalPosition() const { return localPosition_; }
  const Quat& LocalRotation() const { return localRotation_; }
  const Vec3& LocalScale() const { return localScale_; }
  Vec3 LocalEulerAngles() const { return EulerFromQuat(localRotation_); }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }
  void SetLocalPositionAndRotation(const Vec3& p, const Quat& q);

  // World pose.
  Vec3 Position() const;
  Quat Rotation() const;
  Vec3 EulerAngles() const { return EulerFromQuat(Rotation()); }
  Vec3 LossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetEulerAngles(const Vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  const Mat4& LocalToWorld() const {
    if (dirty_) RebuildWorld();
    return world_;
  }
  // Changes each time the world matrix is rebuilt, so a cache of something placed by it can tell it
  // is still current. Read it after LocalToWorld(): before that a pending change is not counted yet.
  uint32_t WorldVersion() const { return worldVersion_; }
  // Changes each time the world matrix's 3x3 part (its rotation and scale) is rebuilt: while it
  // holds, a new world version only moved the matrix (its last column). Read it after LocalToWorld().
  uint32_t LinearVersion() const { return linearVersion_; }
  // The inverse of the world matrix, kept with it (worked out once per version of it): placing
  // children in world space (SetPosition, SetPositionAndRotation) asks for it often.
  const Mat4& WorldToLocal() const;
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const { return Rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(Rotation()) * d; }
  Vec3 Forward() const { return Rotation() * kForward; }
  Vec3 Right() const { return Rotation() * kRight; }
  Vec3 Up() const { return Rotation() * kUp; }
  void SetForward(const Vec3& forward) { SetRotation(LookRotation(forward)); }
  void LookAt(const Vec3& point, const Vec3& up = kUp);
  void Translate(const Vec3& worldDelta) { SetPosition(Position() + worldDelta); }
  // Rotates about the object's own axes by Euler degrees.
  void Rotate(const Vec3& degrees) { SetLocalRotation(localRotation_ * QuatFromEuler(degrees)); }

  // Adds or removes a notice posted when the world matrix goes out of date (a change of this
  // transform or of one above it), once until the matrix is read again: what keeps work placed by
  // the matrix (a renderer's kept draw) hears of a move instead of checking every frame. A notice
  // watches one transform at a time.
  void Watch(ChangeNotice& notice);
  void Unwatch(ChangeNotice& notice);

  // Hierarchy.
  Transform* Parent() const { return parent_; }
  Transform& Root();
  // Re-parents (null makes it a root of its scene). With keepWorldPose the world pose stays where
  // it was; otherwise the local values stay and the world pose follows the new parent. Refused
  // (with a log line) when the new parent is this transform or one of its descendants.
  bool SetParent(Transform* parent, bool keepWorldPose = true);
  int ChildCount() const { return int(children_.size()); }
  // Null when the index is out of range.
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& Children() const { return children_; }
  // Finds a descendant by a path of child names ("UX/GetCurrent/GainedReward/CoinAmountText").
  // Inactive objects are found too. Null when any step is missing.
  Transform* Find(std::string_view path) const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  bool IsChildOf(const Transform& ancestor) const;

 private:
  friend class GameObject;
  friend class World;
  void MarkDirty();
  void MarkMoved();     // MarkDirty for a change of the local position alone
  void TellWatchers();  // the matrix goes out of date
  void Detach();
  void RebuildWorld() const;
  void RebuildRotation() const;
  const Quat& WorldRotation() const {
    if (rotationDirty_) RebuildRotation();
    return worldRotation_;
  }

  GameObject* object_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  ChangeNotice* watchers_ = nullptr;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  mutable Mat4 world_{1.0f};
  mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable Mat4 inverse_{1.0f};
  mutable uint32_t worldVersion_ = 0;
  mutable uint32_t inverseVersion_ = 0;  // the world version inverse_ was worked out for; 0 for none
  mutable uint32_t linearVersion_ = 0;
  mutable bool dirty_ = true;          // world_ is out of date
  mutable bool linearDirty_ = true;    // its 3x3 part is out of date too (implies dirty_)
  mutable bool rotationDirty_ = true;  // worldRotation_ is out of date
};

}  // namespace engine
