// Transform hierarchy and lazy world matrices.
#include "engine/core/transform.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

// Marks the matrix, its 3x3 part and the rotation out of date, here and below. The early return
// needs both flags, because they are cleared by separate reads: after the matrix alone is read,
// linearDirty_ is false while rotationDirty_ is still true, and the walk must go down again.
void Transform::MarkDirty() {
  if (linearDirty_ && rotationDirty_) return;  // linearDirty_ implies dirty_
  // A matrix already out of date was told of when it went so, and nobody has read it since.
  if (!dirty_) TellWatchers();
  dirty_ = linearDirty_ = rotationDirty_ = true;
  // Runs even when dirty_ was already set, since a move marks the children without their linear
  // and rotation flags.
  for (Transform* c : children_) c->MarkDirty();
}

// Can stop at dirty_ alone, because a dirty matrix means every matrix below is dirty too. The
// linear and rotation flags are left as they stand, so a full change still pending is not lost.
void Transform::MarkMoved() {
  if (dirty_) return;
  TellWatchers();
  dirty_ = true;
  for (Transform* c : children_) c->MarkMoved();
}

void Transform::TellWatchers() {
  for (ChangeNotice* n = watchers_; n; n = n->nextOnTransform) n->Post();
}

namespace {
// A value written again as the very bytes it has leaves the transform as it was: its world matrix
// would come out the same to the bit, so its version (and all that is kept by it) stays.
template <typename T>
bool SameBytes(const T& a, const T& b) {
  // Bytes are stricter than ==: 0.0 over -0.0 counts as a change, while a NaN with the same bits
  // does not.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

void Transform::Watch(ChangeNotice& notice) {
  // Without this, watching twice would link the notice to itself and the walk in TellWatchers
  // would never end.
  Unwatch(notice);
  notice.nextOnTransform = watchers_;
  watchers_ = &notice;
}

void Transform::Unwatch(ChangeNotice& notice) {
  // Walks the links rather than the notices, so the head and a middle entry are removed alike. A
  // notice not in the list changes nothing.
  for (ChangeNotice** at = &watchers_; *at; at = &(*at)->nextOnTransform)
    if (*at == &notice) {
      *at = notice.nextOnTransform;
      notice.nextOnTransform = nullptr;
      return;
    }
}

void Transform::SetLocalPosition(const Vec3& p) {
  if (SameBytes(p, localPosition_)) return;
  localPosition_ = p;
  MarkMoved();
}

void Transform::SetLocalRotation(const Quat& q) {
  // Normalized before the comparison, because the stored rotation is in that form.
  const Quat n = NormalizeQuat(q);
  if (SameBytes(n, localRotation_)) return;
  localRotation_ = n;
  MarkDirty();
}

void Transform::SetLocalScale(const Vec3& s) {
  if (SameBytes(s, localScale_)) return;
  localScale_ = s;
  MarkDirty();
}

void Transform::SetLocalPositionAndRotation(const Vec3& p, const Quat& q) {
  const Quat n = NormalizeQuat(q);
  if (!SameBytes(n, localRotation_)) {
    // The position needs no comparison here: MarkDirty covers a move as well, so both changes cost
    // one walk.
    localPosition_ = p;
    localRotation_ = n;
    MarkDirty();
  } else if (!SameBytes(p, localPosition_)) {
    localPosition_ = p;
    MarkMoved();
  }
}

void Transform::RebuildWorld() const {
  if (parent_) {
    // The parent's first, so nothing of this one's is held across that call.
    const Mat4& parent = parent_->LocalToWorld();
    if (linearDirty_) {
      AffineTrsInto(world_, parent, localPosition_, localRotation_, localScale_);
    } else {
      AffineTranslateInto(world_, parent, localPosition_);
    }
  } else if (linearDirty_) {
    TrsInto(world_, localPosition_, localRotation_, localScale_);
  } else {
    // The other three columns still hold the root's rotation and scale.
    world_[3] = Vec4(localPosition_, 1.0f);
  }
  // Must come before the flags are cleared, as linearDirty_ tells whether the 3x3 part was worked
  // out this time.
  if (linearDirty_) ++linearVersion_;
  dirty_ = linearDirty_ = false;
  ++worldVersion_;
}

void Transform::RebuildRotation() const {
  // Asking the parent first brings the whole chain above up to date. Normalizing at each level
  // keeps rounding errors from growing with depth.
  worldRotation_ = parent_ ? glm::normalize(parent_->WorldRotation() * localRotation_) : localRotation_;
  rotationDirty_ = false;
}

const Mat4& Transform::WorldToLocal() const {
  const Mat4& m = LocalToWorld();  // versions count from 1
  if (inverseVersion_ != worldVersion_) {
    inverse_ = glm::inverse(m);
    inverseVersion_ = worldVersion_;
  }
  return inverse_;
}

Vec3 Transform::Position() const { return Vec3(LocalToWorld()[3]); }

Quat Transform::Rotation() const { return WorldRotation(); }

// Takes the lengths of the matrix columns, so signs are lost: a root scaled (-2, 1, 1) reads (2,
// 1, 1).
Vec3 Transform::LossyScale() const {
  const Mat4& m = LocalToWorld();
  return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
}

void Transform::SetPosition(const Vec3& p) {
  // Under an unturned, unscaled parent at x = 10, a world x of 12 is stored as 2.
  SetLocalPosition(parent_ ? Vec3(parent_->WorldToLocal() * Vec4(p, 1.0f)) : p);
}

void Transform::SetRotation(const Quat& q) { SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * q : q); }

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  if (parent_) {
    SetLocalPositionAndRotation(Vec3(parent_->WorldToLocal() * Vec4(p, 1.0f)), glm::inverse(parent_->Rotation()) * q);
  } else {
    SetLocalPositionAndRotation(p, q);
  }
}

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(LocalToWorld() * Vec4(p, 1.0f)); }

Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return Vec3(WorldToLocal() * Vec4(p, 1.0f)); }

void Transform::LookAt(const Vec3& point, const Vec3& up) {
  const Vec3 d = point - Position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
  if (glm::dot(d, d) < 1e-12f) return;
  SetRotation(LookRotation(d, up));
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

Transform* Transform::GetChild(int index) const {
  return index >= 0 && index < int(children_.size()) ? children_[size_t(index)] : nullptr;
}

// Empty steps are skipped, so "a//b" finds the same as "a/b", and an empty path gives this
// transform. The first child with a matching name is taken without going back: if only the second
// of two "A" children holds "B", "A/B" gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view step = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (step.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* c : t->children_) {
      if (c->object_->Name() == step) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    t = next;
  }
  return const_cast<Transform*>(t);
}

int Transform::SiblingIndex() const {
  if (!parent_) {
    const Scene* s = object_->scene();
    if (!s) return 0;
    const auto& roots = s->Roots();
    return int(std::find(roots.begin(), roots.end(), object_) - roots.begin());
  }
  const auto& sib = parent_->children_;
  return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  // The index counts places with this child already taken out: moving A to 2 in A, B, C gives B,
  // C, A.
  index = std::clamp(index, 0, int(sib.size()));
  sib.insert(sib.begin() + index, this);
  object_->world().HierarchyChanged(*object_);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(int(parent_->children_.size()));
}

// Only unlinks from the parent; marking dirty and the scene's root list are left to the caller.
void Transform::Detach() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  parent_ = nullptr;
}

bool Transform::SetParent(Transform* parent, bool keepWorldPose) {
  if (parent == parent_) return true;
  // IsChildOf counts the transform itself, so this also refuses making it its own parent.
  if (parent && parent->IsChildOf(*this)) {
    Log::Error("SetParent refused: \"{}\" cannot become a child of its own descendant \"{}\"", object_->Name(),
               parent->object_->Name());
    return false;
  }
  // The world pose is derived through parent_, so it must be read before the links change.
  const Vec3 worldPos = Position();
  const Quat worldRot = Rotation();
  const Vec3 worldScale = LossyScale();
  const bool wasRoot = parent_ == nullptr;
  GameObject& obj = *object_;
  Scene* home = obj.scene();  // a child set free stays in its scene (a survivor's child survives)
  if (wasRoot && !obj.staged_) obj.world().DetachRoot(obj);
  Detach();
  parent_ = parent;
  if (parent) parent->children_.push_back(this);
  if (!parent && !obj.staged_) obj.world().AttachRoot(obj, home ? *home : obj.world().ActiveScene());
  if (keepWorldPose) {
    if (parent) {
      const Vec3 ps = parent->LossyScale();
      localPosition_ = Vec3(parent->WorldToLocal() * Vec4(worldPos, 1.0f));
      localRotation_ = glm::normalize(glm::inverse(parent->Rotation()) * worldRot);
      // Divided axis by axis: a world scale of 4 under a parent scale of 2 becomes 2. An axis the
      // parent flattens to 0 gets 0 instead of a division by zero.
      localScale_ = Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                         ps.z != 0 ? worldScale.z / ps.z : 0);
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  // Cleared so that MarkDirty cannot return early: it then tells the watchers and reaches the
  // children, whose world values depend on the new parent.
  dirty_ = linearDirty_ = rotationDirty_ = false;
  MarkDirty();
  if (!obj.staged_) obj.world().RefreshStates(obj);
  return true;
}

}  // namespace engine
