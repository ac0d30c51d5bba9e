// The physics world over Bullet: keeps a Bullet object for every enabled body and collider, brings
// them up to date with their scene objects, steps, writes dynamic poses back, and turns Bullet's
// contact manifolds into enter moments. Every Bullet type stays inside this file.
//
// Each rigid body is one btRigidBody whose shape is a compound of its non-trigger colliders (the
// body's frame is its object's, so the centre of mass is the object's origin). Colliders without a
// body, and trigger colliders, are collision objects of their own that follow their transforms.
// Which pairs may touch is decided by one filter (layers, and the rules for moments) rather than by
// Bullet's collision groups.
#include "engine/physics/physics.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

// Colliders closer than this count as touching (and start reporting moments).
constexpr float kContactOffset = 0.01f;
// Rays without a length limit stop here: far beyond any arena, near enough for float precision.
constexpr float kLongestRay = 10000.0f;

btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

struct Pose {
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

bool Same(const Pose& a, const Pose& b) {
  for (int i = 0; i < 3; ++i)
    if (!(std::abs(a.position[i] - b.position[i]) < 1e-6f)) return false;
  return std::abs(glm::dot(a.rotation, b.rotation)) > 1.0f - 1e-7f;
}

btTransform ToBt(const Pose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }
Pose FromBt(const btTransform& t) { return {FromBt(t.getOrigin()), glm::normalize(FromBt(t.getRotation()))}; }

Pose PoseOf(const Transform& t) { return {t.Position(), t.Rotation()}; }

bool SameShape(const ShapeDesc& a, const ShapeDesc& b) {
  return a.kind == b.kind && a.size == b.size && a.radius == b.radius && a.height == b.height && a.axis == b.axis &&
         a.points == b.points && a.version == b.version && a.center == b.center;
}

// A scale read back from a world matrix wobbles in its last digits as the object turns: only a real
// change rebuilds a shape (a rebuilt shape takes its body out of the world and back, losing its
// contacts).
bool SameScale(const Vec3& a, const Vec3& b) {
  for (int i = 0; i < 3; ++i)
    if (!(std::abs(a[i] - b[i]) <= 1e-5f * std::max(std::abs(a[i]), std::abs(b[i])))) return false;
  return true;
}

// The version of a transform's world matrix, brought up to date first.
uint32_t VersionOf(const Transform& t) {
  t.LocalToWorld();
  return t.WorldVersion();
}

}  // namespace

struct ProxyTag {
  bool isBody = false;
};

struct BodyProxy;

struct ColliderProxy : ProxyTag {
  uint32_t id = 0;
  Collider* collider = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> triangles;  // what a mesh shape reads from
  ShapeDesc built;
  Vec3 builtScale{0.0f};
  BodyProxy* attached = nullptr;              // the body it moves with (moments, filtering)
  BodyProxy* compoundOwner = nullptr;         // the body whose compound holds the shape
  std::unique_ptr<btCollisionObject> object;  // when on its own
  bool inWorld = false;
  bool trigger = false;
  int layer = 0;
  Pose pushed;  // own pose (standalone) or pose relative to the body (compound)
  bool warnedConcave = false;
  bool warnedEmpty = false;
  bool woken = false;             // scenery moved since the last step: awake for it
  bool synced = false;            // seen by a full sync at least once
  bool builtAsDescribed = false;  // its shape was made from `described` (not turned into another kind)
  // What the last sync saw: the world versions of its object and of its compound's body, the set of
  // bodies and colliders, its layer and its shape as described. While all of these hold, nothing
  // about it can have changed and a sync passes it by.
  uint32_t seenVersion = 0;
  uint32_t seenOwnerVersion = 0;
  uint32_t seenMembership = 0;
  int seenLayer = 0;
  uint32_t seenShapeVersion = 0;
  bool describedEachStep = false;  // its shape hangs on more than its watched fields
  ShapeDesc described;
};

struct BodyProxy : ProxyTag {
  uint32_t id = 0;
  Rigidbody* body = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rb;
  std::vector<ColliderProxy*> children;
  bool inWorld = false;
  bool shapeDirty = true;      // colliders joined or left: mass and inertia are worked out again
  bool childrenMoved = false;  // colliders moved inside the body: its bounds are updated
  bool configured = false;
  // The settings the Bullet body has now.
  bool kinematic = false;
  float mass = 0.0f;
  bool gravity = true;
  bool freeze = false;
  float drag = -1.0f, angularDrag = -1.0f, dampingStep = 0.0f;
  CollisionDetectionMode ccd = CollisionDetectionMode::Discrete;
  int layer = 0;
  Pose pose;                  // as last pushed or written back
  bool movedByStep = false;   // a kinematic MovePosition/MoveRotation to write back after the step
  Vec3 velocityBefore{0.0f};  // at the start of the step, for the moments' relative velocity
  uint32_t seenVersion = 0;   // its object's world version at the last sync
  bool asleep = false;        // at the end of the last step
  // Kinematic: the turn from one step's rotation to the next as Bullet last worked it out
  // (DynamicsWorld::saveKinematicState), for the two rotations it was worked out from.
  struct Turn {
    btMatrix3x3 from, to;
    btScalar step = 0.0f;
    btVector3 angularVelocity{0, 0, 0};
    bool known = false;
  } turn;
  float sweepRadius = 0.0f;  // continuous detection: the sphere swept along each step's motion
};

struct JointProxy {
  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  BodyProxy* a = nullptr;  // the joint's own body
  BodyProxy* b = nullptr;  // the connected body, or null for the world
  bool dirty = true;       // settings changed: made again
  bool warned = false;     // its object has no body (said once)
  Handle<Rigidbody> own;   // the body on its object, as of the set of bodies `ownSeenMembership`
  uint32_t ownSeenMembership = 0;
  bool ownSeen = false;
  bool ownFound = false;
};

namespace {

// Lets pairs meet by the layer matrix and by the rules for moments: a trigger needs a body on one
// side, a contact needs a dynamic body on one side, and nothing meets its own body.
struct PairFilter : btOverlapFilterCallback {
  const std::array<uint32_t, Layers::kCount>* ignore = nullptr;

  static int LayerOf(const ProxyTag* t);
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

int PairFilter::LayerOf(const ProxyTag* t) {
  if (t->isBody) return static_cast<const BodyProxy*>(t)->body->gameObject().Layer();
  return static_cast<const ColliderProxy*>(t)->collider->gameObject().Layer();
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
  const auto* t0 = static_cast<const ProxyTag*>(o0->getUserPointer());
  const auto* t1 = static_cast<const ProxyTag*>(o1->getUserPointer());
  if (!t0 || !t1) return false;
  const int l0 = LayerOf(t0), l1 = LayerOf(t1);
  if (l0 >= 0 && l0 < Layers::kCount && ((*ignore)[size_t(l0)] & Layers::MaskOf(l1))) return false;

  auto bodyOf = [](const ProxyTag* t) -> const BodyProxy* {
    return t->isBody ? static_cast<const BodyProxy*>(t) : static_cast<const ColliderProxy*>(t)->attached;
  };
  const BodyProxy* b0 = bodyOf(t0);
  const BodyProxy* b1 = bodyOf(t1);
  if (b0 && b0 == b1) return false;
  // A body without colliders falls, but meets nothing.
  if ((t0->isBody && static_cast<const BodyProxy*>(t0)->children.empty()) ||
      (t1->isBody && static_cast<const BodyProxy*>(t1)->children.empty()))
    return false;
  const bool trigger = (!t0->isBody && static_cast<const ColliderProxy*>(t0)->trigger) ||
                       (!t1->isBody && static_cast<const ColliderProxy*>(t1)->trigger);
  if (trigger) return b0 || b1;
  const bool dynamic0 = t0->isBody && !static_cast<const BodyProxy*>(t0)->kinematic;
  const bool dynamic1 = t1->isBody && !static_cast<const BodyProxy*>(t1)->kinematic;
  return dynamic0 || dynamic1;
}

}  // namespace

// ---- capsules against boxes ----------------------------------------------------------------------
//
// A character's capsule standing on a floor box is the pair met most: Bullet's general convex test
// (GJK) takes some 8,000 instructions for it. The closest points of a capsule's segment and a box
// have a closed form, done here: the squared distance from the segment to the box is a quadratic
// between the places where the segment crosses the box's slabs, so each piece's minimum is exact.

namespace {

float BoxDistance2(const btVector3& p, const btVector3& half) {
  float d2 = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float out = std::abs(p[i]) - half[i];
    if (out > 0.0f) d2 += out * out;
  }
  return d2;
}

btVector3 ClampToBox(const btVector3& p, const btVector3& half) {
  return {std::clamp(p.x(), -half.x(), half.x()), std::clamp(p.y(), -half.y(), half.y()),
          std::clamp(p.z(), -half.z(), half.z())};
}

// The place t in [0, 1] along a + t d nearest the box [-half, half], in the box's space.
float NearestOnSegment(const btVector3& a, const btVector3& d, const btVector3& half) {
  float ts[8];
  int n = 0;
  ts[n++] = 0.0f;
  ts[n++] = 1.0f;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-9f) continue;
    for (const float side : {-1.0f, 1.0f}) {
      const float t = (side * half[i] - a[i]) / d[i];
      if (t > 0.0f && t < 1.0f) ts[n++] = t;
    }
  }
  for (int i = 1; i < n; ++i)  // a handful of values: sorted in place
    for (int k = i; k > 0 && ts[k] < ts[k - 1]; --k) std::swap(ts[k], ts[k - 1]);
  float best = 0.0f, bestD2 = std::numeric_limits<float>::infinity();
  for (int k = 0; k + 1 < n; ++k) {
    const float t0 = ts[k], t1 = ts[k + 1], mid = 0.5f * (t0 + t1);
    // Within the piece each axis is below, inside or above its slab: the distance is a quadratic.
    float num = 0.0f, den = 0.0f;
    for (int i = 0; i < 3; ++i) {
      const float x = a[i] + mid * d[i];
      if (x > half[i] || x < -half[i]) {
        num += (a[i] - (x > 0.0f ? half[i] : -half[i])) * d[i];
        den += d[i] * d[i];
      }
    }
    const float t = den > 0.0f ? std::clamp(-num / den, t0, t1) : t0;
    const float d2 = BoxDistance2(a + d * t, half);
    if (d2 < bestD2) {
      bestD2 = d2;
      best = t;
    }
  }
  return best;
}

class CapsuleBoxAlgorithm final : public btActivatingCollisionAlgorithm {
 public:
  // `inCompound`: the capsule side is a body's compound holding that capsule alone.
  CapsuleBoxAlgorithm(btPersistentManifold* manifold, const btCollisionAlgorithmConstructionInfo& ci,
                      const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1, bool swapped,
                      bool inCompound)
      : btActivatingCollisionAlgorithm(ci, body0, body1),
        manifold_(manifold),
        swapped_(swapped),
        inCompound_(inCompound) {
    const btCollisionObjectWrapper* capsule = swapped ? body1 : body0;
    const btCollisionObjectWrapper* box = swapped ? body0 : body1;
    if (!manifold_ && m_dispatcher->needsCollision(capsule->getCollisionObject(), box->getCollisionObject())) {
      manifold_ = m_dispatcher->getNewManifold(capsule->getCollisionObject(), box->getCollisionObject());
      ownManifold_ = true;
    }
  }
  ~CapsuleBoxAlgorithm() override {
    if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
  }

  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo&, btManifoldResult* result) override {
    if (!manifold_) return;
    const btCollisionObjectWrapper* capsuleWrap = swapped_ ? body1 : body0;
    const btCollisionObjectWrapper* boxWrap = swapped_ ? body0 : body1;
    const btCollisionShape* shape = capsuleWrap->getCollisionShape();
    btTransform capsulePose = capsuleWrap->getWorldTransform();
    if (inCompound_) {
      // A body's shape changes only with the body out of the world and back, which makes its pairs
      // anew: the compound still holds its one capsule.
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      if (compound->getNumChildShapes() != 1) return;
      shape = compound->getChildShape(0);
      capsulePose = capsulePose * compound->getChildTransform(0);
      if (swapped_) result->setShapeIdentifiersB(-1, 0);
      else result->setShapeIdentifiersA(-1, 0);
    }
    if (shape->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return;
    const auto* capsule = static_cast<const btCapsuleShape*>(shape);
    const auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
    result->setPersistentManifold(manifold_);

    const btTransform& boxPose = boxWrap->getWorldTransform();
    const btVector3 axis = capsulePose.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
    const btVector3 a = boxPose.invXform(capsulePose.getOrigin() + axis);
    const btVector3 b = boxPose.invXform(capsulePose.getOrigin() - axis);
    const btVector3 half = box->getHalfExtentsWithMargin();
    const float radius = capsule->getRadius();
    const float reach = manifold_->getContactBreakingThreshold();

    // The segment's ends, and the nearest place between them when that is not an end.
    btVector3 points[3] = {a, b, a};
    int count = 2;
    const float t = NearestOnSegment(a, b - a, half);
    if (t > 0.01f && t < 0.99f) points[count++] = a + (b - a) * t;
    for (int k = 0; k < count; ++k) {
      const btVector3& p = points[k];
      const btVector3 q = ClampToBox(p, half);
      const btVector3 away = p - q;
      const float distance = away.length();
      btVector3 normal, onBox;
      float depth;
      if (distance > 1e-6f) {
        normal = away / distance;
        onBox = q;
        depth = distance - radius;
      } else {
        // The segment's point is inside the box: out through the nearest face.
        int face = 0;
        float room = half[0] - std::abs(p[0]);
        for (int i = 1; i < 3; ++i)
          if (half[i] - std::abs(p[i]) < room) {
            room = half[i] - std::abs(p[i]);
            face = i;
          }
        normal = btVector3(0, 0, 0);
        normal[face] = p[face] < 0.0f ? -1.0f : 1.0f;
        onBox = p;
        onBox[face] = normal[face] * half[face];
        depth = -room - radius;
      }
      if (depth > reach) continue;
      // Normal from the box towards the capsule, the point on the box (Bullet's result swaps the
      // sides when the pair comes the other way round).
      result->addContactPoint(boxPose.getBasis() * normal, boxPose * onBox, depth);
    }
    if (ownManifold_ && manifold_->getNumContacts()) result->refreshContactPoints();
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1.0f;
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
  }

  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override {
      void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
      return new (memory) CapsuleBoxAlgorithm(nullptr, ci, body0, body1, m_swapped, false);
    }
  };

  // A body whose compound is one capsule (a fighter) meets boxes the same way, without Bullet's
  // compound machinery around it; other compounds go to Bullet's.
  struct CompoundCreateFunc : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithmCreateFunc* others = nullptr;
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override {
      const auto* compound = static_cast<const btCompoundShape*>((m_swapped ? body1 : body0)->getCollisionShape());
      if (compound->getNumChildShapes() != 1 || compound->getChildShape(0)->getShapeType() != CAPSULE_SHAPE_PROXYTYPE)
        return others->CreateCollisionAlgorithm(ci, body0, body1);
      void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
      return new (memory) CapsuleBoxAlgorithm(nullptr, ci, body0, body1, m_swapped, true);
    }
  };

 private:
  btPersistentManifold* manifold_ = nullptr;
  bool ownManifold_ = false;
  bool swapped_ = false;
  bool inCompound_ = false;
};

}  // namespace

// ---- two one-capsule bodies ----------------------------------------------------------------------
//
// Two fighters meet as two compounds of one capsule each. Bullet's compound pair walks both shapes'
// bounding trees, keeps a hashed cache of child pairs and sets up stack room for four manifolds on
// every step; with one child a side, this does the same steps in the same order for that one pair
// (its contacts brought up to date, the children's bounds tested, Bullet's own capsule test run, the
// child pair dropped once their bounds part), so the contacts are exactly Bullet's.

namespace {

class CapsulePairAlgorithm final : public btActivatingCollisionAlgorithm {
 public:
  CapsulePairAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                       const btCollisionObjectWrapper* body1)
      : btActivatingCollisionAlgorithm(ci, body0, body1),
        shared_(ci.m_manifold),
        revision0_(Compound(body0)->getUpdateRevision()),
        revision1_(Compound(body1)->getUpdateRevision()) {}
  ~CapsulePairAlgorithm() override { DropChild(); }

  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo& info, btManifoldResult* result) override {
    const btCompoundShape* compound0 = Compound(body0);
    const btCompoundShape* compound1 = Compound(body1);
    const btDbvt* tree0 = compound0->getDynamicAabbTree();
    const btDbvt* tree1 = compound1->getDynamicAabbTree();
    if (!tree0 || !tree1 || !tree0->m_root || !tree1->m_root || compound0->getNumChildShapes() != 1 ||
        compound1->getNumChildShapes() != 1)
      return;
    if (compound0->getUpdateRevision() != revision0_ || compound1->getUpdateRevision() != revision1_) {
      DropChild();
      revision0_ = compound0->getUpdateRevision();
      revision1_ = compound1->getUpdateRevision();
    }
    if (child_) {
      btPersistentManifold* room[4];
      btManifoldArray manifolds;
      manifolds.initializeFromBuffer(room, 0, 4);
      child_->getAllContactManifolds(manifolds);
      for (int m = 0; m < manifolds.size(); ++m)
        if (manifolds[m]->getNumContacts()) {
          result->setPersistentManifold(manifolds[m]);
          result->refreshContactPoints();
          result->setPersistentManifold(nullptr);
        }
    }
    const btScalar threshold = result->m_closestPointDistanceThreshold;
    const btVector3 margin(threshold, threshold, threshold);
    // The trees' one leaf each, the second brought into the first's space.
    const btTransform xform = body0->getWorldTransform().inverse() * body1->getWorldTransform();
    btVector3 min1, max1;
    btTransformAabb(tree1->m_root->volume.Mins(), tree1->m_root->volume.Maxs(), 0.0f, xform, min1, max1);
    const btDbvtVolume moved = btDbvtVolume::FromMM(min1 - margin, max1 + margin);
    const bool near = Intersect(tree0->m_root->volume, moved);
    if (!near && !child_) return;
    const btTransform pose0 = body0->getWorldTransform() * compound0->getChildTransform(0);
    const btTransform pose1 = body1->getWorldTransform() * compound1->getChildTransform(0);
    btVector3 a0, b0, a1, b1;
    compound0->getChildShape(0)->getAabb(pose0, a0, b0);
    compound1->getChildShape(0)->getAabb(pose1, a1, b1);
    if (near && TestAabbAgainstAabb2(a0 - margin, b0 + margin, a1, b1)) Meet(body0, body1, pose0, pose1, info, result);
    // The children's bounds parted: the pair is made again when they meet.
    if (child_ && !TestAabbAgainstAabb2(a0 - margin, b0 + margin, a1 - margin, b1 + margin)) DropChild();
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1.0f;
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (child_) child_->getAllContactManifolds(manifolds);
  }

  // Both sides compounds of one capsule each: this; any other compound pair: Bullet's.
  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithmCreateFunc* others = nullptr;
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override {
      if (!OneCapsule(body0) || !OneCapsule(body1)) return others->CreateCollisionAlgorithm(ci, body0, body1);
      void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsulePairAlgorithm));
      return new (memory) CapsulePairAlgorithm(ci, body0, body1);
    }
  };

 private:
  static const btCompoundShape* Compound(const btCollisionObjectWrapper* w) {
    return static_cast<const btCompoundShape*>(w->getCollisionShape());
  }
  static bool OneCapsule(const btCollisionObjectWrapper* w) {
    const btCompoundShape* c = Compound(w);
    return c->getDynamicAabbTree() && c->getNumChildShapes() == 1 &&
           c->getChildShape(0)->getShapeType() == CAPSULE_SHAPE_PROXYTYPE;
  }

  void DropChild() {
    if (!child_) return;
    child_->~btCollisionAlgorithm();
    m_dispatcher->freeCollisionAlgorithm(child_);
    child_ = nullptr;
  }

  // The children's bounds overlapping, their own test runs with the result speaking of the children.
  void Meet(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1, const btTransform& pose0,
            const btTransform& pose1, const btDispatcherInfo& info, btManifoldResult* result) {
    const btCollisionShape* shape0 = Compound(body0)->getChildShape(0);
    const btCollisionShape* shape1 = Compound(body1)->getChildShape(0);
    btCollisionObjectWrapper child0(body0, shape0, body0->getCollisionObject(), pose0, -1, 0);
    btCollisionObjectWrapper child1(body1, shape1, body1->getCollisionObject(), pose1, -1, 0);
    const bool once = result->m_closestPointDistanceThreshold > 0;
    btCollisionAlgorithm* algorithm = child_;
    if (once) algorithm = m_dispatcher->findAlgorithm(&child0, &child1, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    else if (!algorithm)
      algorithm = child_ = m_dispatcher->findAlgorithm(&child0, &child1, shared_, BT_CONTACT_POINT_ALGORITHMS);
    if (!algorithm) return;
    const btCollisionObjectWrapper* wrap0 = result->getBody0Wrap();
    const btCollisionObjectWrapper* wrap1 = result->getBody1Wrap();
    result->setBody0Wrap(&child0);
    result->setBody1Wrap(&child1);
    result->setShapeIdentifiersA(-1, 0);
    result->setShapeIdentifiersB(-1, 0);
    algorithm->processCollision(&child0, &child1, info, result);
    result->setBody0Wrap(wrap0);
    result->setBody1Wrap(wrap1);
    if (once) {
      algorithm->~btCollisionAlgorithm();
      m_dispatcher->freeCollisionAlgorithm(algorithm);
    }
  }

  btPersistentManifold* shared_ = nullptr;
  btCollisionAlgorithm* child_ = nullptr;  // while the two capsules' bounds overlap
  int revision0_ = 0, revision1_ = 0;
};

}  // namespace

namespace {

// Bullet's world without the work our bodies never need. The engine sweeps fast bodies itself
// (SweepFast) and gives no body Bullet's motion threshold, so Bullet's predictive contacts would only
// integrate every awake body a second time to find that none is wanted; and with Bullet's continuous
// mode off, the pose it predicts for each body before the step is read by nobody.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void createPredictiveContacts(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
      if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0.0f) {
        btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
        return;
      }
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1.0f);
  }
  // A kinematic body's velocities come from its pose at the last step to its pose now. The turn
  // between the two rotations is most of that work (an inverse, a rotation read back from a matrix,
  // an arc cosine); a body that walks without turning has the same two rotations step after step,
  // and so the same turn, kept from the last time Bullet worked it out. The rest is as Bullet's.
  void saveKinematicState(btScalar timeStep) override {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
      btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
      if (!body || body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
      const auto* tag = static_cast<const ProxyTag*>(body->getUserPointer());
      if (!tag || !tag->isBody || timeStep == 0.0f || body->getMotionState()) {
        body->saveKinematicState(timeStep);
        continue;
      }
      BodyProxy::Turn& turn = const_cast<BodyProxy*>(static_cast<const BodyProxy*>(tag))->turn;
      const btTransform& from = body->getInterpolationWorldTransform();
      const btTransform& to = body->getWorldTransform();
      if (turn.known && turn.step == timeStep && SameBits(from.getBasis(), turn.from) &&
          SameBits(to.getBasis(), turn.to)) {
        const btScalar perSecond = btScalar(1.0) / timeStep;
        const btVector3 d = to.getOrigin() - from.getOrigin();
        const btVector3 linear(d.x() * perSecond, d.y() * perSecond, d.z() * perSecond);
        body->setLinearVelocity(linear);
        body->setAngularVelocity(turn.angularVelocity);
        body->setInterpolationLinearVelocity(linear);
        body->setInterpolationAngularVelocity(turn.angularVelocity);
        body->setInterpolationWorldTransform(to);
        continue;
      }
      turn.from = from.getBasis();
      turn.to = to.getBasis();
      turn.step = timeStep;
      body->saveKinematicState(timeStep);
      turn.angularVelocity = body->getAngularVelocity();
      turn.known = true;
    }
  }
  // The three rows' x, y and z, bit for bit.
  static bool SameBits(const btMatrix3x3& a, const btMatrix3x3& b) {
    constexpr size_t kRow = 3 * sizeof(btScalar);
    return std::memcmp(&a[0], &b[0], kRow) == 0 && std::memcmp(&a[1], &b[1], kRow) == 0 &&
           std::memcmp(&a[2], &b[2], kRow) == 0;
  }

  void predictUnconstraintMotion(btScalar timeStep) override {
    if (getDispatchInfo().m_useContinuous) {
      btDiscreteDynamicsWorld::predictUnconstraintMotion(timeStep);
      return;
    }
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (!body->isStaticOrKinematicObject()) body->applyDamping(timeStep);
    }
  }
};

}  // namespace

struct PhysicsImpl {
  PhysicsImpl() : dispatcher(&config), dynamics(&dispatcher, &broadphase, &solver, &config) {
    boxCapsule.m_swapped = true;
    dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &capsuleBox);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &boxCapsule);
    compoundBox.others = config.getCollisionAlgorithmCreateFunc(COMPOUND_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
    boxCompound.others = config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE);
    boxCompound.m_swapped = true;
    dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &compoundBox);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE, &boxCompound);
    capsulePair.others = config.getCollisionAlgorithmCreateFunc(COMPOUND_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE);
    dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE, &capsulePair);
    filter.ignore = &ignore;
    dynamics.getPairCache()->setOverlapFilterCallback(&filter);
    dynamics.setGravity(ToBt(gravity));
    touching.reserve(256);
    touchingNow.reserve(256);
    wokenScenery.reserve(64);
    // Only what is awake (or was moved, see updateSingleAabb calls) has new bounds.
    dynamics.setForceUpdateAllAabbs(false);
    moments.reserve(64);
    // Continuous detection is the engine's own (SweepFast): Bullet's continuous mode would only widen
    // every awake body's bounds over its predicted motion, for a sweep that no body asks for.
    dynamics.getDispatchInfo().m_useContinuous = false;
  }
  ~PhysicsImpl() {
    // Out of the world before the objects go; the components are not touched any more.
    for (auto& j : joints)
      if (j->constraint) dynamics.removeConstraint(j->constraint.get());
    for (auto& c : colliders)
      if (c->inWorld) dynamics.removeCollisionObject(c->object.get());
    for (auto& b : bodies)
      if (b->inWorld) dynamics.removeRigidBody(b->rb.get());
  }

  // ---- bookkeeping ----
  void Unplace(ColliderProxy& c);
  void Place(ColliderProxy& c, BodyProxy* owner);
  bool Rebuild(ColliderProxy& c, const ShapeDesc& d, const Vec3& scale);
  Pose ColliderPose(const ColliderProxy& c) const;
  Pose LocalPose(const ColliderProxy& c, const BodyProxy& b) const;
  void Configure(BodyProxy& b, float dt);
  void SetDamping(BodyProxy& b, float dt);
  void Sync(float dt, bool forStep);
  void SyncMoved();
  void SyncCollider(ColliderProxy& c);
  bool FollowOwnBody(ColliderProxy& c);
  void WakeScenery(ColliderProxy& c);
  void UpdateCollider(ColliderProxy& c, ShapeDesc d, Rigidbody* body, int layer);
  void SyncBody(BodyProxy& b, float dt, bool forStep);
  static bool Resting(const BodyProxy& b, uint32_t version, float dt, bool forStep);
  // A setting the body was configured with has changed since (it is configured again).
  static bool SettingsChanged(const BodyProxy& b, const Rigidbody& body) {
    return b.kinematic != body.isKinematic || b.mass != std::max(body.mass, 1e-4f) || b.gravity != body.useGravity ||
           b.freeze != body.freezeRotation || b.drag != body.drag || b.angularDrag != body.angularDrag ||
           b.ccd != body.collisionDetectionMode || b.layer != body.gameObject().Layer();
  }
  // The step's length changed (slow motion) on a body with drag: the same drag per second is another
  // damping per step.
  static bool Redamps(const BodyProxy& b, float dt, bool forStep) {
    return forStep && dt > 0.0f && dt != b.dampingStep && (b.drag > 0 || b.angularDrag > 0);
  }
  void SyncJoints();
  void BuildJoint(JointProxy& j, BodyProxy& a, BodyProxy* b);
  void DropJoint(JointProxy& j);
  void SweepFast(BodyProxy& b);
  void WriteBack();
  void FindContacts();
  void Deliver();
  ColliderProxy* ColliderOf(const btCollisionObject* o, int childIndex) const;

  World* world = nullptr;
  btDefaultCollisionConfiguration config;
  // Before the dispatcher, which keeps them.
  CapsuleBoxAlgorithm::CreateFunc capsuleBox, boxCapsule;
  CapsuleBoxAlgorithm::CompoundCreateFunc compoundBox, boxCompound;
  CapsulePairAlgorithm::CreateFunc capsulePair;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  DynamicsWorld dynamics;
  PairFilter filter;
  btSphereShape placeholder{0.01f};  // the shape of a body with no colliders (it never pairs)
  std::array<uint32_t, Layers::kCount> ignore{};
  Vec3 gravity{0.0f, -9.81f, 0.0f};
  std::vector<std::unique_ptr<BodyProxy>> bodies;
  std::vector<std::unique_ptr<ColliderProxy>> colliders;
  std::vector<std::unique_ptr<JointProxy>> joints;
  std::vector<ColliderProxy*> wokenScenery;  // back to sleep after the next step
  uint32_t nextId = 1;
  // Changes whenever a body or a collider comes or goes, or the layer matrix changes.
  uint32_t membership = 0;
  float lastStep = 0.02f;

  // Pairs of collider ids (low, high) touching at the end of the last step, sorted.
  using PairKey = std::pair<uint32_t, uint32_t>;
  std::vector<PairKey> touching;
  struct Touch {
    PairKey key;
    ColliderProxy* a = nullptr;  // the collider on the manifold's first object
    ColliderProxy* b = nullptr;
    int count = 0;
    std::array<ContactPoint, Collision::kMaxContacts> onA{};  // normals towards a
    Vec3 impulseOnA{0.0f};
  };
  std::vector<Touch> touchingNow;
  struct Moment {
    Handle<Collider> a, b;
    bool trigger = false;
    int count = 0;
    std::array<ContactPoint, Collision::kMaxContacts> onA{};
    Vec3 impulseOnA{0.0f};
    Vec3 velocityA{0.0f}, velocityB{0.0f};
  };
  std::vector<Moment> moments;
};

// ---- colliders ------------------------------------------------------------------------------------

Pose PhysicsImpl::ColliderPose(const ColliderProxy& c) const {
  const Transform& t = c.collider->transform();
  const Vec3 scale = t.LossyScale();
  const Quat r = t.Rotation();
  return {t.Position() + r * (c.collider->center.Get() * scale), r};
}

Pose PhysicsImpl::LocalPose(const ColliderProxy& c, const BodyProxy& b) const {
  const Transform& t = c.collider->transform();
  // On the body's own object it sits at its centre, whatever the object's pose.
  if (&t == &b.body->transform()) return {c.collider->center.Get() * t.LossyScale(), Quat(1.0f, 0.0f, 0.0f, 0.0f)};
  const Pose world = ColliderPose(c);
  const Pose body = PoseOf(b.body->transform());
  const Quat inv = glm::inverse(body.rotation);
  return {inv * (world.position - body.position), glm::normalize(inv * world.rotation)};
}

bool PhysicsImpl::Rebuild(ColliderProxy& c, const ShapeDesc& d, const Vec3& scale) {
  c.shape.reset();
  c.triangles.reset();
  c.built = d;
  c.builtScale = scale;
  const Vec3 s = glm::max(glm::abs(scale), Vec3(1e-4f));
  switch (d.kind) {
    case ShapeDesc::Kind::Box: {
      const Vec3 half = glm::max(glm::abs(d.size * s) * 0.5f, Vec3(1e-3f));
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      // The margin lies inside a box; keep it small against thin boxes.
      box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
      c.shape = std::move(box);
      break;
    }
    case ShapeDesc::Kind::Sphere:
      c.shape = std::make_unique<btSphereShape>(std::max(1e-3f, std::abs(d.radius) * std::max({s.x, s.y, s.z})));
      break;
    case ShapeDesc::Kind::Capsule: {
      const int a = d.axis;
      const float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
      const float r = std::max(1e-3f, std::abs(d.radius) * across);
      const float cylinder = std::max(0.0f, std::abs(d.height) * s[a] - 2.0f * r);
      if (a == 0) c.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      else if (a == 2) c.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      else c.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      break;
    }
    case ShapeDesc::Kind::ConvexHull: {
      if (!d.points || d.points->empty()) break;
      auto hull = std::make_unique<btConvexHullShape>();
      for (const Vec3& p : *d.points) hull->addPoint(ToBt((p - d.center) * s), false);
      hull->recalcLocalAabb();
      hull->optimizeConvexHull();
      hull->setMargin(0.01f);  // added outside the points
      c.shape = std::move(hull);
      break;
    }
    case ShapeDesc::Kind::TriangleMesh: {
      if (!d.points || !d.indices || d.indices->size() < 3) break;
      c.triangles = std::make_unique<btTriangleMesh>();
      const auto& pts = *d.points;
      const auto& idx = *d.indices;
      for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        if (idx[i] >= pts.size() || idx[i + 1] >= pts.size() || idx[i + 2] >= pts.size()) continue;
        c.triangles->addTriangle(ToBt((pts[idx[i]] - d.center) * s), ToBt((pts[idx[i + 1]] - d.center) * s),
                                 ToBt((pts[idx[i + 2]] - d.center) * s));
      }
      if (c.triangles->getNumTriangles() == 0) {
        c.triangles.reset();
        break;
      }
      c.shape = std::make_unique<btBvhTriangleMeshShape>(c.triangles.get(), true);
      break;
    }
  }
  if (!c.shape) {
    if (!c.warnedEmpty)
      Log::Warning("Collider on \"{}\" has no shape and takes no part in physics", c.collider->gameObject().Name());
    c.warnedEmpty = true;
    return false;
  }
  c.shape->setUserPointer(&c);
  return true;
}

void PhysicsImpl::Unplace(ColliderProxy& c) {
  if (BodyProxy* owner = c.compoundOwner) {
    owner->compound->removeChildShape(c.shape.get());
    owner->children.erase(std::remove(owner->children.begin(), owner->children.end(), &c), owner->children.end());
    owner->shapeDirty = true;
    c.compoundOwner = nullptr;
  }
  if (c.inWorld) {
    dynamics.removeCollisionObject(c.object.get());
    c.inWorld = false;
  }
  if (c.woken) {
    wokenScenery.erase(std::remove(wokenScenery.begin(), wokenScenery.end(), &c), wokenScenery.end());
    c.woken = false;
  }
}

void PhysicsImpl::Place(ColliderProxy& c, BodyProxy* owner) {
  if (!c.shape) return;
  if (owner) {
    c.pushed = LocalPose(c, *owner);
    owner->compound->addChildShape(ToBt(c.pushed), c.shape.get());
    owner->children.push_back(&c);
    owner->shapeDirty = true;
    c.compoundOwner = owner;
    return;
  }
  if (!c.object) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setUserPointer(static_cast<ProxyTag*>(&c));
  }
  c.object->setCollisionShape(c.shape.get());
  int flags =
      c.object->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
  // A trigger that rides on a body is a moving object; other colliders on their own are scenery.
  flags |= c.attached ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c.object->setCollisionFlags(flags);
  c.pushed = ColliderPose(c);
  c.object->setWorldTransform(ToBt(c.pushed));
  c.object->setInterpolationWorldTransform(ToBt(c.pushed));
  dynamics.addCollisionObject(c.object.get(), 1, -1);
  c.inWorld = true;
  if (c.attached) {
    c.object->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    c.object->forceActivationState(ISLAND_SLEEPING);
    WakeScenery(c);
  }
}

// Scenery sleeps: Bullet then leaves its bounds alone and skips its pairs with sleeping bodies. It is
// awake for the step after it is placed or moved, so that it meets sleeping bodies where it now is.
void PhysicsImpl::WakeScenery(ColliderProxy& c) {
  if (c.woken) return;
  c.object->forceActivationState(ACTIVE_TAG);
  c.woken = true;
  wokenScenery.push_back(&c);
}

void PhysicsImpl::SyncCollider(ColliderProxy& c) {
  Collider& col = *c.collider;
  const uint32_t version = VersionOf(col.transform());
  const int layer = col.gameObject().Layer();
  const uint32_t shapeVersion = col.ShapeVersion();
  bool settled = c.synced && c.seenMembership == membership && c.seenLayer == layer &&
                 c.seenShapeVersion == shapeVersion && c.trigger == col.isTrigger;
  // Its watched fields unchanged, the shape is as described last time (unless it hangs on more).
  ShapeDesc d;
  if (!settled || c.describedEachStep) {
    d = col.Describe();
    settled = settled && SameShape(d, c.described);
  }
  if (settled && version == c.seenVersion &&
      (!c.compoundOwner || VersionOf(c.compoundOwner->body->transform()) == c.seenOwnerVersion))
    return;
  if (settled && !c.describedEachStep) d = c.described;
  c.synced = true;
  c.seenVersion = version;
  c.seenMembership = membership;
  c.seenLayer = layer;
  c.seenShapeVersion = shapeVersion;
  c.described = d;
  // While no body or collider came or went, a collider on its own body's object keeps that body
  // (re-parenting cannot change the nearest body at or above an object that has one).
  const bool ownBody = settled && c.attached && &c.attached->body->gameObject() == &col.gameObject();
  if (ownBody && c.compoundOwner == c.attached && c.builtAsDescribed && FollowOwnBody(c)) return;
  UpdateCollider(c, d, ownBody ? c.attached->body : col.AttachedRigidbody(), layer);
  c.builtAsDescribed = c.shape && SameShape(c.built, d);
  if (c.compoundOwner) c.seenOwnerVersion = VersionOf(c.compoundOwner->body->transform());
}

// A settled collider in the compound of the body on its own object (a character's capsule): only the
// object's scale can change its place in the body. False when the scale changed (the shape is made
// again by UpdateCollider).
bool PhysicsImpl::FollowOwnBody(ColliderProxy& c) {
  BodyProxy& owner = *c.compoundOwner;
  const Transform& t = owner.body->transform();
  const Vec3 scale = t.LossyScale();
  if (!SameScale(scale, c.builtScale)) return false;
  c.seenOwnerVersion = c.seenVersion;
  const Pose local{c.collider->center.Get() * scale, Quat(1.0f, 0.0f, 0.0f, 0.0f)};
  if (Same(local, c.pushed)) return true;
  c.pushed = local;
  btCompoundShape& compound = *owner.compound;
  for (int i = 0; i < compound.getNumChildShapes(); ++i)
    if (compound.getChildShape(i) == c.shape.get()) compound.updateChildTransform(i, ToBt(local), true);
  owner.childrenMoved = true;
  return true;
}

void PhysicsImpl::UpdateCollider(ColliderProxy& c, ShapeDesc d, Rigidbody* rb, int layer) {
  Collider& col = *c.collider;
  BodyProxy* body = rb ? rb->proxy_ : nullptr;
  const BodyProxy* wantOwner = body && !col.isTrigger ? body : nullptr;
  if (wantOwner && d.kind == ShapeDesc::Kind::TriangleMesh) {
    if (!c.warnedConcave)
      Log::Warning("MeshCollider on \"{}\" moves with a body: using its convex hull", col.gameObject().Name());
    c.warnedConcave = true;
    d.kind = ShapeDesc::Kind::ConvexHull;
  }
  const Vec3 scale = col.transform().LossyScale();
  const bool shapeChanged = !c.shape || !SameShape(d, c.built) || !SameScale(scale, c.builtScale);
  const bool placementChanged = c.compoundOwner != wantOwner || (!wantOwner && !c.inWorld) ||
                                c.trigger != col.isTrigger || c.attached != body || (!wantOwner && layer != c.layer);
  if (shapeChanged || placementChanged) {
    Unplace(c);
    c.attached = body;
    c.trigger = col.isTrigger;
    c.layer = layer;
    if (shapeChanged && !Rebuild(c, d, scale)) return;
    Place(c, body && !col.isTrigger ? body : nullptr);
    return;
  }
  // Follow the transform: on its own, in the world; in a compound, relative to the body.
  if (c.compoundOwner) {
    const Pose local = LocalPose(c, *c.compoundOwner);
    if (Same(local, c.pushed)) return;
    c.pushed = local;
    btCompoundShape& compound = *c.compoundOwner->compound;
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
      if (compound.getChildShape(i) == c.shape.get()) compound.updateChildTransform(i, ToBt(local), true);
    c.compoundOwner->childrenMoved = true;
  } else if (c.inWorld) {
    const Pose now = ColliderPose(c);
    if (Same(now, c.pushed)) return;
    c.pushed = now;
    c.object->setWorldTransform(ToBt(now));
    if (!c.attached) c.object->setInterpolationWorldTransform(ToBt(now));
    dynamics.updateSingleAabb(c.object.get());
    if (!c.attached) WakeScenery(c);
  }
}

// ---- bodies -----------------------------------------------------------------------------------------

void PhysicsImpl::SetDamping(BodyProxy& b, float dt) {
  // Drag d slows by 1 / (1 + d dt) a step; Bullet's damping c slows by (1 - c)^dt.
  auto damping = [dt](float d) {
    if (d <= 0.0f || dt <= 0.0f) return 0.0f;
    return std::clamp(1.0f - std::pow(1.0f + d * dt, -1.0f / dt), 0.0f, 1.0f);
  };
  b.dampingStep = dt;
  b.rb->setDamping(damping(b.drag), damping(b.angularDrag));
}

void PhysicsImpl::Configure(BodyProxy& b, float dt) {
  Rigidbody& body = *b.body;
  btRigidBody& rb = *b.rb;
  if (b.inWorld) dynamics.removeRigidBody(&rb);
  const bool becameOther = b.configured && b.kinematic != body.isKinematic;
  b.kinematic = body.isKinematic;
  b.mass = std::max(body.mass, 1e-4f);
  b.gravity = body.useGravity;
  b.freeze = body.freezeRotation;
  b.drag = body.drag;
  b.angularDrag = body.angularDrag;
  b.ccd = body.collisionDetectionMode;
  b.layer = body.gameObject().Layer();
  b.configured = true;

  int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  rb.setCollisionFlags(flags);
  // An empty compound has inverted bounds, which Bullet takes for an object flying off to infinity.
  rb.setCollisionShape(b.compound->getNumChildShapes() > 0 ? static_cast<btCollisionShape*>(b.compound.get())
                                                           : &placeholder);
  if (b.kinematic) {
    rb.setMassProps(0.0f, btVector3(0, 0, 0));
    // A kinematic body left still sleeps like any other (moving it wakes it, SyncBody).
    rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0.0f);
  } else {
    btVector3 inertia(0, 0, 0);
    if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(b.mass, inertia);
    else inertia = btVector3(1, 1, 1) * (0.1f * b.mass);  // a body with no shape still turns sensibly
    rb.setMassProps(b.mass, inertia);
    rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0.0f);
  }
  rb.updateInertiaTensor();
  if (becameOther) {
    // A body switched between kinematic and dynamic starts from rest.
    // A velocity set for this step still applies.
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    if (!body.velocitySet_) body.velocity_ = Vec3(0.0f);
    if (!body.angularVelocitySet_) body.angularVelocity_ = Vec3(0.0f);
  }
  rb.setAngularFactor(b.freeze ? 0.0f : 1.0f);
  if (b.freeze) rb.setAngularVelocity(btVector3(0, 0, 0));
  SetDamping(b, dt);
  // Continuous detection is done here after each step (SweepFast): Bullet's own only works for
  // bodies with a single convex shape, and ours are compounds.
  b.sweepRadius = 0.0f;
  if (b.ccd != CollisionDetectionMode::Discrete && b.compound->getNumChildShapes() > 0) {
    btVector3 mn, mx;
    b.compound->getAabb(btTransform::getIdentity(), mn, mx);
    const btVector3 extent = mx - mn;
    b.sweepRadius = 0.4f * std::max(1e-3f, std::min({extent.x(), extent.y(), extent.z()}));
  }
  // No gyroscopic torque, as game physics goes: for bodies that turn about their own centre of
  // mass at game speeds it is too small to see, and working it out is most of a body's solver setup.
  rb.setFlags(rb.getFlags() & ~(BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY |
                                BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT));
  if (b.gravity) rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
  else rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  dynamics.addRigidBody(&rb, 1, -1);
  rb.setGravity(b.gravity ? ToBt(gravity) : btVector3(0, 0, 0));
  b.inWorld = true;
  b.shapeDirty = false;
}

// Nothing moved, changed or waits for a kinematic body, or for a dynamic one asleep: a step has
// nothing to do for it (a sleeping body's velocities are zeros, which adding nothing leaves as they
// are). Cheapest tests first: most bodies that pass here fail the first or the second.
bool PhysicsImpl::Resting(const BodyProxy& b, uint32_t version, float dt, bool forStep) {
  const Rigidbody& body = *b.body;
  if (version != b.seenVersion || body.wake_ || body.teleported_ || body.hasMove_ || body.hasMoveRotation_ ||
      b.shapeDirty || b.childrenMoved || !b.configured)
    return false;
  if (!b.kinematic && !(b.asleep && b.rb->getLinearVelocity().isZero() && b.rb->getAngularVelocity().isZero()))
    return false;
  return !SettingsChanged(b, body) && !Redamps(b, dt, forStep);
}

void PhysicsImpl::SyncBody(BodyProxy& b, float dt, bool forStep) {
  Rigidbody& body = *b.body;
  Transform& t = body.transform();
  const uint32_t version = VersionOf(t);
  if (Resting(b, version, dt, forStep)) {
    b.movedByStep = false;
    if (forStep && !b.kinematic) b.velocityBefore = FromBt(b.rb->getLinearVelocity());
    return;
  }
  const bool moved = version != b.seenVersion;
  const bool settingsChanged = !b.configured || SettingsChanged(b, body);
  const bool redamp = Redamps(b, dt, forStep);
  b.seenVersion = version;
  if (b.shapeDirty) b.compound->recalculateLocalAabb();
  if (settingsChanged || b.shapeDirty) Configure(b, forStep ? dt : lastStep);
  // The step's length changed (slow motion): the same drag per second is another damping per step.
  else if (redamp) SetDamping(b, dt);
  btRigidBody& rb = *b.rb;

  // Where the body should be now: its transform's pose, unless the game moved neither that nor the body.
  b.movedByStep = false;
  const bool reposed = moved || settingsChanged || body.teleported_;
  Pose target = reposed ? PoseOf(t) : b.pose;
  if (forStep && body.hasMove_) {
    target.position = body.movePosition_;
    b.movedByStep = true;
  }
  if (forStep && body.hasMoveRotation_) {
    target.rotation = glm::normalize(body.moveRotation_);
    b.movedByStep = true;
  }
  if (b.childrenMoved) {
    dynamics.updateSingleAabb(&rb);
    b.childrenMoved = false;
  }
  if ((reposed || b.movedByStep) && !Same(target, b.pose)) {
    const bool glide = b.kinematic && !body.teleported_;
    const btTransform pose = ToBt(target);
    rb.setWorldTransform(pose);
    // A kinematic body's velocity comes from its last pose to this one at the step; a teleport has none.
    if (!glide) rb.setInterpolationWorldTransform(pose);
    // Woken, its bounds are brought up to date by the step itself; a query between steps needs them now.
    rb.activate(true);
    if (!forStep) dynamics.updateSingleAabb(&rb);
    b.pose = target;
  }
  if (!forStep) return;

  if (!b.kinematic) {
    btVector3 v = body.velocitySet_ ? ToBt(body.velocity_) : rb.getLinearVelocity();
    v += ToBt(body.deltaVelocity_ + body.deltaVelocityPerSecond_ * dt);
    rb.setLinearVelocity(v);
    btVector3 w = body.angularVelocitySet_ ? ToBt(body.angularVelocity_) : rb.getAngularVelocity();
    w += ToBt(body.deltaAngularVelocity_ + body.deltaAngularVelocityPerSecond_ * dt);
    rb.setAngularVelocity(w * rb.getAngularFactor());
    const Vec3 torqueImpulse = body.torqueImpulse_ + body.torque_ * dt;
    if (torqueImpulse != Vec3(0.0f)) rb.applyTorqueImpulse(ToBt(torqueImpulse));
    if (body.wake_) rb.activate(true);
    b.velocityBefore = FromBt(rb.getLinearVelocity());
  }
  // Every velocity, force and move comes with one of these flags: without them nothing waits.
  if (!body.wake_ && !body.teleported_ && !body.hasMove_ && !body.hasMoveRotation_) return;
  body.velocitySet_ = body.angularVelocitySet_ = false;
  body.deltaVelocity_ = body.deltaVelocityPerSecond_ = Vec3(0.0f);
  body.torqueImpulse_ = body.torque_ = Vec3(0.0f);
  body.deltaAngularVelocity_ = body.deltaAngularVelocityPerSecond_ = Vec3(0.0f);
  body.hasMove_ = body.hasMoveRotation_ = body.teleported_ = body.wake_ = false;
}

void PhysicsImpl::Sync(float dt, bool forStep) {
  // Colliders first: they decide which compound each shape is in, then the bodies settle.
  for (auto& c : colliders) SyncCollider(*c);
  for (auto& b : bodies) SyncBody(*b, dt, forStep);
  SyncJoints();
  // Triggers riding on bodies follow the poses the bodies were just given.
  if (!forStep) return;
  for (auto& c : colliders)
    if (c->inWorld && c->attached) SyncCollider(*c);
}

// ---- joints -----------------------------------------------------------------------------------------

namespace {

// A frame at `origin` whose x axis is `x` and whose z axis is `z` made square to it.
btTransform Frame(const Vec3& origin, Vec3 x, Vec3 z) {
  x = glm::length(x) > 1e-6f ? glm::normalize(x) : Vec3(1.0f, 0.0f, 0.0f);
  z -= x * glm::dot(x, z);
  if (glm::length(z) < 1e-4f) z = glm::cross(x, std::abs(x.y) < 0.9f ? kUp : kRight);
  z = glm::normalize(z);
  const Vec3 y = glm::cross(z, x);
  btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
  return btTransform(basis, ToBt(origin));
}

float Radians(float degrees) { return degrees * 3.14159265f / 180.0f; }

}  // namespace

void PhysicsImpl::BuildJoint(JointProxy& j, BodyProxy& a, BodyProxy* b) {
  Joint& joint = *j.joint;
  const Vec3 anchor = joint.anchor * joint.transform().LossyScale();
  btRigidBody& ra = *a.rb;
  // The other side's frame is where the own frame is now, seen from the other body.
  auto other = [&](const btTransform& frameA) {
    const btTransform world = ra.getWorldTransform() * frameA;
    return b ? b->rb->getWorldTransform().inverse() * world : world;
  };
  if (auto* hinge = dynamic_cast<HingeJoint*>(&joint)) {
    // Bullet's hinge turns about the frame's z axis.
    const Vec3 z = glm::length(joint.axis) > 1e-6f ? glm::normalize(joint.axis) : kRight;
    const Vec3 x = glm::cross(std::abs(z.y) < 0.9f ? kUp : kRight, z);
    const btTransform fa = Frame(anchor, x, z);
    std::unique_ptr<btHingeConstraint> c = b ? std::make_unique<btHingeConstraint>(ra, *b->rb, fa, other(fa))
                                             : std::make_unique<btHingeConstraint>(ra, fa);
    if (hinge->useLimits) c->setLimit(Radians(hinge->minAngle), Radians(hinge->maxAngle));
    else c->setLimit(1.0f, -1.0f);  // a low limit above the high one frees it
    j.constraint = std::move(c);
  } else if (auto* character = dynamic_cast<CharacterJoint*>(&joint)) {
    // Bullet's cone twists about x symmetrically: the frame is turned to the middle of the range.
    const float low = std::min(character->lowTwistLimit, character->highTwistLimit);
    const float high = std::max(character->lowTwistLimit, character->highTwistLimit);
    btTransform fa = Frame(anchor, joint.axis, character->swingAxis);
    fa.setBasis(fa.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), Radians(0.5f * (low + high)))));
    const btTransform fb = other(Frame(anchor, joint.axis, character->swingAxis));
    // Held to the world, the other side is Bullet's fixed body with the frame where the own one is
    // now (its one-body constructor would put that frame at the world's origin).
    std::unique_ptr<btConeTwistConstraint> c =
        std::make_unique<btConeTwistConstraint>(ra, b ? *b->rb : btTypedConstraint::getFixedBody(), fa, fb);
    c->setLimit(Radians(std::max(0.0f, character->swing1Limit)), Radians(std::max(0.0f, character->swing2Limit)),
                Radians(0.5f * (high - low)));
    j.constraint = std::move(c);
  } else {
    const btVector3 pivot = ToBt(anchor);
    j.constraint = b ? std::make_unique<btPoint2PointConstraint>(
                           ra, *b->rb, pivot, b->rb->getWorldTransform().inverse() * (ra.getWorldTransform() * pivot))
                     : std::make_unique<btPoint2PointConstraint>(ra, pivot);
  }
  j.a = &a;
  j.b = b;
  dynamics.addConstraint(j.constraint.get(), !joint.enableCollision);
}

void PhysicsImpl::DropJoint(JointProxy& j) {
  if (j.constraint) dynamics.removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.a = j.b = nullptr;
}

void PhysicsImpl::SyncJoints() {
  for (auto& jp : joints) {
    JointProxy& j = *jp;
    Joint& joint = *j.joint;
    auto present = [](Rigidbody* r) { return r && r->proxy_ && r->proxy_->inWorld ? r->proxy_ : nullptr; };
    // The body on the joint's object changes only with the set of bodies, or when it is destroyed.
    Rigidbody* own = j.own.Get();
    if (!j.ownSeen || j.ownSeenMembership != membership || (j.ownFound && (!own || own->IsDestroying()))) {
      own = joint.GetComponent<Rigidbody>();
      j.own = Handle<Rigidbody>(own);
      j.ownFound = own != nullptr;
      j.ownSeen = true;
      j.ownSeenMembership = membership;
    }
    Rigidbody* connected = joint.connectedBody.Get();
    BodyProxy* a = present(own);
    BodyProxy* b = present(connected);
    if (!own && !j.warned) {
      Log::Warning("Joint on \"{}\" has no Rigidbody on its object and holds nothing", joint.gameObject().Name());
      j.warned = true;
    }
    if (j.constraint && (j.dirty || j.a != a || j.b != b)) DropJoint(j);
    j.dirty = false;
    if (!j.constraint) {
      // A joint waits for its bodies; a body joined to itself holds nothing.
      if (!a || (connected && !b) || a == b) continue;
      BuildJoint(j, *a, b);
    }
    j.constraint->setEnabled(!a->kinematic || (b && !b->kinematic));
  }
}

namespace {

// The first thing a fast body's swept sphere runs into: only what it may touch, never itself or a
// trigger, and not what it is already moving away from.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btVector3& from, const btVector3& to, btRigidBody& self, const PairFilter& f)
      : ClosestConvexResultCallback(from, to), me(self), filter(f), motion(to - from) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == &me || !o->hasContactResponse()) return false;
    return filter.needBroadphaseCollision(me.getBroadphaseHandle(), proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const btVector3 normal = normalInWorldSpace
                                 ? r.m_hitNormalLocal
                                 : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (motion.dot(normal) >= 0.0f) return 1.0f;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  btRigidBody& me;
  const PairFilter& filter;
  btVector3 motion;
};

}  // namespace

void PhysicsImpl::SweepFast(BodyProxy& b) {
  btRigidBody& rb = *b.rb;
  const btTransform end = rb.getWorldTransform();
  const btVector3 from = ToBt(b.pose.position);
  const btVector3 motion = end.getOrigin() - from;
  if (motion.length() < b.sweepRadius) return;  // slow enough for the ordinary contacts
  btSphereShape sphere(b.sweepRadius);
  SweepCallback cb(from, end.getOrigin(), rb, filter);
  dynamics.convexSweepTest(&sphere, btTransform(end.getRotation(), from), end, cb);
  if (!cb.hasHit()) return;
  // Stop where it met the obstacle, keeping the velocity: the next step's contact resolves it.
  btTransform at = end;
  at.setOrigin(from + motion * cb.m_closestHitFraction);
  rb.setWorldTransform(at);
  rb.setInterpolationWorldTransform(at);
  dynamics.updateSingleAabb(&rb);
}

void PhysicsImpl::SyncMoved() {
  // Before a query: only what moved (a version compare each), and colliders never seen yet. A compound
  // member that moved only with its body finds its pose on the body unchanged and stops there; one
  // that moved on its body leaves the body to update its bounds (or its shape, if it joined or left).
  for (auto& c : colliders)
    if (!c->synced || VersionOf(c->collider->transform()) != c->seenVersion) SyncCollider(*c);
  for (auto& b : bodies)
    if (!b->configured || b->shapeDirty || b->childrenMoved || VersionOf(b->body->transform()) != b->seenVersion)
      SyncBody(*b, 0.0f, false);
}

void PhysicsImpl::WriteBack() {
  for (auto& bp : bodies) {
    BodyProxy& b = *bp;
    if (!b.inWorld) continue;
    if (!b.kinematic && b.sweepRadius > 0.0f) SweepFast(b);
    Rigidbody& body = *b.body;
    btRigidBody& rb = *b.rb;
    Transform& t = body.transform();
    const bool asleep = rb.getActivationState() == ISLAND_SLEEPING;
    // Asleep before the step and after it, nothing moved it: its transform already holds its pose.
    const bool still = asleep && b.asleep && !b.movedByStep;
    b.asleep = asleep;
    if (still) continue;
    if (!b.kinematic) {
      const Pose p = FromBt(rb.getWorldTransform());
      t.SetPositionAndRotation(p.position, p.rotation);
    } else if (b.movedByStep) {
      t.SetPositionAndRotation(b.pose.position, b.pose.rotation);
    }
    // Read back what the transform holds, so rounding in it does not look like a move next time.
    if (!b.kinematic || b.movedByStep) b.pose = PoseOf(t);
    b.seenVersion = VersionOf(t);
    b.movedByStep = false;
    body.velocity_ = FromBt(rb.getLinearVelocity());
    body.angularVelocity_ = FromBt(rb.getAngularVelocity());
    body.sleeping_ = !b.kinematic && asleep;
  }
}

// ---- contacts and moments ------------------------------------------------------------------------

ColliderProxy* PhysicsImpl::ColliderOf(const btCollisionObject* o, int childIndex) const {
  const auto* tag = static_cast<const ProxyTag*>(o->getUserPointer());
  if (!tag) return nullptr;
  if (!tag->isBody) return const_cast<ColliderProxy*>(static_cast<const ColliderProxy*>(tag));
  const auto* b = static_cast<const BodyProxy*>(tag);
  const btCompoundShape& compound = *b->compound;
  if (childIndex < 0 || childIndex >= compound.getNumChildShapes()) {
    if (compound.getNumChildShapes() != 1) return nullptr;
    childIndex = 0;
  }
  return static_cast<ColliderProxy*>(compound.getChildShape(childIndex)->getUserPointer());
}

void PhysicsImpl::FindContacts() {
  touchingNow.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      if (pt.getDistance() > kContactOffset) continue;
      ColliderProxy* a = ColliderOf(m->getBody0(), pt.m_index0);
      ColliderProxy* b = ColliderOf(m->getBody1(), pt.m_index1);
      if (!a || !b || a == b) continue;
      const PairKey key = a->id < b->id ? PairKey{a->id, b->id} : PairKey{b->id, a->id};
      Touch* touch = nullptr;
      for (Touch& existing : touchingNow)
        if (existing.key == key) touch = &existing;
      if (!touch) {
        // The side enabled first comes first, so moments run in an order that replays the same.
        touchingNow.push_back(a->id < b->id ? Touch{key, a, b} : Touch{key, b, a});
        touch = &touchingNow.back();
      }
      // Normals and impulses as seen from the touch's `a` side (the manifold's normal points at body 0).
      const float sign = touch->a == a ? 1.0f : -1.0f;
      const Vec3 normal = FromBt(pt.m_normalWorldOnB) * sign;
      if (touch->count < Collision::kMaxContacts) {
        ContactPoint& c = touch->onA[size_t(touch->count++)];
        c.point = (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
        c.normal = normal;
        c.separation = pt.getDistance();
      }
      touch->impulseOnA += normal * pt.getAppliedImpulse();
    }
  }
  std::sort(touchingNow.begin(), touchingNow.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });

  moments.clear();
  for (const Touch& now : touchingNow) {
    if (std::binary_search(touching.begin(), touching.end(), now.key)) continue;
    Moment m;
    m.a = Handle<Collider>(now.a->collider);
    m.b = Handle<Collider>(now.b->collider);
    m.trigger = now.a->trigger || now.b->trigger;
    m.count = now.count;
    m.onA = now.onA;
    m.impulseOnA = now.impulseOnA;
    auto velocity = [](const ColliderProxy* c) {
      if (!c->attached) return Vec3(0.0f);
      return c->attached->kinematic ? c->attached->body->Velocity() : c->attached->velocityBefore;
    };
    m.velocityA = velocity(now.a);
    m.velocityB = velocity(now.b);
    moments.push_back(m);
  }
  touching.clear();
  for (const Touch& now : touchingNow) touching.push_back(now.key);
}

namespace {

// Runs a moment on the enabled components of the collider's object and of its body's object.
template <class Call>
void ForSide(Collider& self, Call call) {
  GameObject* objects[2] = {&self.gameObject(), nullptr};
  if (Rigidbody* rb = self.AttachedRigidbody(); rb && &rb->gameObject() != objects[0]) objects[1] = &rb->gameObject();
  for (GameObject* o : objects) {
    if (!o) continue;
    Handle<GameObject> guard(o);
    const size_t n = o->Components().size();
    for (size_t i = 0; i < n && guard && i < o->Components().size(); ++i) {
      Component* c = o->Components()[i].get();
      if (c->IsActiveAndEnabled()) call(*c);
    }
  }
}

Collision Describe(Collider& other, const Vec3& relativeVelocity) {
  Collision c;
  c.collider = &other;
  c.rigidbody = other.AttachedRigidbody();
  c.gameObject = &other.gameObject();
  c.transform = c.rigidbody ? &c.rigidbody->transform() : &other.transform();
  c.relativeVelocity = relativeVelocity;
  return c;
}

}  // namespace

void PhysicsImpl::Deliver() {
  // Moments may destroy, disable or add colliders: everything is re-checked before each call.
  for (size_t i = 0; i < moments.size(); ++i) {
    const Moment m = moments[i];
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? m.a.Get() : m.b.Get();
      Collider* other = side == 0 ? m.b.Get() : m.a.Get();
      if (!self || !other || !self->IsActiveAndEnabled() || !other->IsActiveAndEnabled()) break;
      if (m.trigger) {
        ForSide(*self, [other](Component& c) { c.OnTriggerEnter(*other); });
        continue;
      }
      const Vec3 mine = side == 0 ? m.velocityA : m.velocityB;
      const Vec3 theirs = side == 0 ? m.velocityB : m.velocityA;
      Collision col = Describe(*other, theirs - mine);
      const float sign = side == 0 ? 1.0f : -1.0f;
      col.contactCount = m.count;
      for (int k = 0; k < m.count; ++k) {
        col.contacts[size_t(k)] = m.onA[size_t(k)];
        col.contacts[size_t(k)].normal *= sign;
      }
      col.impulse = m.impulseOnA * sign;
      ForSide(*self, [&col](Component& c) { c.OnCollisionEnter(col); });
    }
  }
  moments.clear();
}

// ---- ray casts ---------------------------------------------------------------------------------------

namespace {

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, LayerMask m, bool triggers, const PhysicsImpl& impl)
      : ClosestRayResultCallback(from, to), mask(m), hitTriggers(triggers), physics(impl) {
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }

  bool Accept(const ColliderProxy* c) const {
    if (!c || !(mask & Layers::MaskOf(c->collider->gameObject().Layer()))) return false;
    return hitTriggers || !c->trigger;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const auto* tag = static_cast<const ProxyTag*>(o->getUserPointer());
    if (!tag) return false;
    if (tag->isBody) return true;  // its colliders are looked at one by one
    return Accept(static_cast<const ColliderProxy*>(tag));
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const auto* tag = static_cast<const ProxyTag*>(r.m_collisionObject->getUserPointer());
    const int child = tag && tag->isBody && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const ColliderProxy* c = physics.ColliderOf(r.m_collisionObject, child);
    // A ray that starts inside a collider does not hit it.
    if (!Accept(c) || r.m_hitFraction <= 1e-6f) return m_closestHitFraction;
    best = c;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }

  LayerMask mask;
  bool hitTriggers;
  const PhysicsImpl& physics;
  const ColliderProxy* best = nullptr;
};

}  // namespace

// ---- the system ---------------------------------------------------------------------------------------

Physics::Physics() : impl_(std::make_unique<PhysicsImpl>()) {}

Physics::~Physics() = default;

Physics& Physics::Get() { return World::Current().GetSystem<Physics>(); }

void Physics::Attach(World& world) { impl_->world = &world; }

Vec3 Physics::Gravity() const { return impl_->gravity; }

void Physics::SetGravity(const Vec3& g) {
  impl_->gravity = g;
  impl_->dynamics.setGravity(ToBt(g));
  for (auto& b : impl_->bodies)
    if (b->rb && b->gravity) {
      b->rb->setGravity(ToBt(g));
      b->rb->activate(true);
    }
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) return;
  auto set = [&](int x, int y) {
    if (ignore) impl_->ignore[size_t(x)] |= Layers::MaskOf(y);
    else impl_->ignore[size_t(x)] &= ~Layers::MaskOf(y);
  };
  set(a, b);
  set(b, a);
  // Pairs already found by the broadphase are kept by it: take the layers' objects out and back in.
  for (auto& c : impl_->colliders) c->layer = -1;
  for (auto& body : impl_->bodies) body->layer = -1;
  ++impl_->membership;
}

bool Physics::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) return false;
  return (impl_->ignore[size_t(a)] & Layers::MaskOf(b)) != 0;
}

void Physics::SyncTransforms() { impl_->Sync(0.0f, false); }

int Physics::BodyCount() const {
  int n = 0;
  for (const auto& b : impl_->bodies) n += b->inWorld;
  return n;
}

int Physics::ColliderCount() const {
  int n = 0;
  for (const auto& c : impl_->colliders) n += c->inWorld || c->compoundOwner;
  return n;
}

void Physics::FixedStep(World&, float dt) {
  if (dt <= 0.0f) return;
  PhysicsImpl& p = *impl_;
  p.lastStep = dt;
  p.Sync(dt, true);
  p.dynamics.stepSimulation(dt, 0);
  for (ColliderProxy* c : p.wokenScenery) {
    c->object->forceActivationState(ISLAND_SLEEPING);
    c->woken = false;
  }
  p.wokenScenery.clear();
  p.WriteBack();
  p.FindContacts();
  p.Deliver();
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                      TriggerQuery triggers) {
  const float length = glm::length(direction);
  if (!(length > 1e-8f) || !(maxDistance > 0.0f)) return false;
  impl_->SyncMoved();
  const Vec3 d = direction / length;
  const float reach = std::min(maxDistance, kLongestRay);
  const btVector3 from = ToBt(origin), to = ToBt(origin + d * reach);
  RayCallback cb(from, to, mask, triggers == TriggerQuery::Collide, *impl_);
  impl_->dynamics.rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.best) return false;
  hit.distance = cb.m_closestHitFraction * reach;
  hit.point = origin + d * hit.distance;
  hit.normal = glm::normalize(FromBt(cb.m_hitNormalWorld));
  hit.collider = Handle<Collider>(cb.best->collider);
  hit.rigidbody = Handle<Rigidbody>(cb.best->attached ? cb.best->attached->body : nullptr);
  return true;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                      TriggerQuery triggers) {
  RaycastHit ignored;
  return Raycast(origin, direction, ignored, maxDistance, mask, triggers);
}

// ---- registration ----------------------------------------------------------------------------------

void Physics::Add(Rigidbody& body) {
  if (body.proxy_) return;
  ++impl_->membership;
  auto proxy = std::make_unique<BodyProxy>();
  proxy->isBody = true;
  proxy->id = impl_->nextId++;
  proxy->body = &body;
  // Made now, not at the next sync: colliders join its compound as soon as they see it.
  proxy->compound = std::make_unique<btCompoundShape>(true, 4);
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, proxy->compound.get());
  proxy->rb = std::make_unique<btRigidBody>(info);
  proxy->rb->setUserPointer(static_cast<ProxyTag*>(proxy.get()));
  proxy->pose = PoseOf(body.transform());
  proxy->rb->setWorldTransform(ToBt(proxy->pose));
  proxy->rb->setInterpolationWorldTransform(ToBt(proxy->pose));
  body.proxy_ = proxy.get();
  impl_->bodies.push_back(std::move(proxy));
}

void Physics::Remove(Rigidbody& body) {
  BodyProxy* b = body.proxy_;
  if (!b) return;
  body.proxy_ = nullptr;
  ++impl_->membership;
  for (auto& j : impl_->joints)
    if (j->a == b || j->b == b) impl_->DropJoint(*j);
  // Its colliders become scenery (or join a body above) at the next sync.
  for (ColliderProxy* c : std::vector<ColliderProxy*>(b->children)) impl_->Unplace(*c);
  for (auto& c : impl_->colliders)
    if (c->attached == b) {
      impl_->Unplace(*c);
      c->attached = nullptr;
    }
  if (b->inWorld) impl_->dynamics.removeRigidBody(b->rb.get());
  auto& list = impl_->bodies;
  list.erase(std::remove_if(list.begin(), list.end(), [b](const auto& p) { return p.get() == b; }), list.end());
}

void Physics::Add(Collider& collider) {
  if (collider.proxy_) return;
  ++impl_->membership;
  auto proxy = std::make_unique<ColliderProxy>();
  proxy->id = impl_->nextId++;
  proxy->collider = &collider;
  proxy->describedEachStep = collider.DescribedEachStep();
  collider.proxy_ = proxy.get();
  impl_->colliders.push_back(std::move(proxy));
}

void Physics::Remove(Collider& collider) {
  ColliderProxy* c = collider.proxy_;
  if (!c) return;
  collider.proxy_ = nullptr;
  ++impl_->membership;
  impl_->Unplace(*c);
  // Forget its pairs, so that the same collider enabled again meets its neighbours anew.
  auto& touching = impl_->touching;
  touching.erase(
      std::remove_if(touching.begin(), touching.end(),
                     [id = c->id](const PhysicsImpl::PairKey& k) { return k.first == id || k.second == id; }),
      touching.end());
  auto& list = impl_->colliders;
  list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }), list.end());
}

void Physics::Add(Joint& joint) {
  if (joint.proxy_) return;
  auto proxy = std::make_unique<JointProxy>();
  proxy->joint = &joint;
  joint.proxy_ = proxy.get();
  impl_->joints.push_back(std::move(proxy));
}

void Physics::Remove(Joint& joint) {
  JointProxy* j = joint.proxy_;
  if (!j) return;
  joint.proxy_ = nullptr;
  impl_->DropJoint(*j);
  auto& list = impl_->joints;
  list.erase(std::remove_if(list.begin(), list.end(), [j](const auto& p) { return p.get() == j; }), list.end());
}

void Physics::Rebuild(Joint& joint) {
  if (joint.proxy_) joint.proxy_->dirty = true;
}

int Physics::JointCount() const {
  int n = 0;
  for (const auto& j : impl_->joints) n += j->constraint != nullptr;
  return n;
}

// ---- hits -------------------------------------------------------------------------------------------

GameObject* RaycastHit::gameObject() const {
  Collider* c = collider.Get();
  return c ? &c->gameObject() : nullptr;
}

Transform* RaycastHit::transform() const {
  if (Rigidbody* rb = rigidbody.Get()) return &rb->transform();
  Collider* c = collider.Get();
  return c ? &c->transform() : nullptr;
}

}  // namespace engine
