// What a collision-enter moment tells each side about the other. Valid during the moment only.
#pragma once

#include <array>

#include "engine/core/math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
  Vec3 point{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};  // pointing from the other collider towards this side
  float separation = 0.0f;        // negative while overlapping
};

struct Collision {
  static constexpr int kMaxContacts = 4;

  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other's body, or null for static geometry
  GameObject* gameObject = nullptr;  // the other collider's object
  Transform* transform = nullptr;    // the other body's transform, or the collider's when it has none
  Vec3 relativeVelocity{0.0f};       // the other's velocity minus this side's, at the moment of contact
  Vec3 impulse{0.0f};                // total impulse of the contact, on this side
  int contactCount = 0;
  std::array<ContactPoint, kMaxContacts> contacts{};

  const ContactPoint& GetContact(int i) const {
    return contacts[size_t(i < 0 ? 0 : i >= kMaxContacts ? kMaxContacts - 1 : i)];
  }
};

}  // namespace engine
