// Components: the behaviour attached to scene objects. The world calls their moments in a fixed
// order (docs/engine-core.md has the whole table):
//   OnCreate     once, when the object is first active in the hierarchy (also if the component is
//                disabled), before OnEnable.
//   OnEnable     each time the component becomes enabled on an object active in the hierarchy.
//   OnStart      once, at the start of the first frame's updates after its first OnEnable.
//   OnFixedUpdate every physics step; OnUpdate every frame; OnLateUpdate after every frame's
//                updates, routines, tweens and animation.
//   OnDisable    each time it stops being enabled-and-active (deactivation, SetEnabled(false),
//                destruction).
//   OnDestroy    once, when its object (or it) is destroyed at the end of the frame, if it was
//                created.
//   OnAnimationMove, OnCollisionEnter, OnTriggerEnter, OnCameraPreDraw/PostDraw: called by the
//                animation, physics and render systems.
// Moments are public so engine systems can call them; game code never calls them directly.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
class ComponentType;
class Camera;
class Collider;
struct Collision;

// The every-frame moments, as bits: the ones a type leaves as Component's own empty moment are never
// called by the world (a fight frame has some 800 components, only a handful of them with an
// OnUpdate of their own).
// kCameraDrawMoments stands for the pair OnCameraPreDraw/OnCameraPostDraw: the render system calls
// neither for a type that leaves both empty, and knows that such a camera's moments changed nothing.
enum EveryFrameMoment : uint8_t {
  kFixedUpdateMoment = 1,
  kUpdateMoment = 2,
  kLateUpdateMoment = 4,
  kCameraDrawMoments = 8
};

class Component;

// The every-frame moments T does not override, worked out from the type: where the name lookup of a
// moment ends at Component, nothing between T and Component declares it. A moment T cannot name from
// here (an override made private) counts as overridden.
template <class T>
constexpr uint8_t EmptyMomentsOf() {
  uint8_t empty = 0;
  if constexpr (requires { &T::OnFixedUpdate; })
    if (std::is_same_v<decltype(&T::OnFixedUpdate), void (Component::*)()>) empty |= kFixedUpdateMoment;
  if constexpr (requires { &T::OnUpdate; })
    if (std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>) empty |= kUpdateMoment;
  if constexpr (requires { &T::OnLateUpdate; })
    if (std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)()>) empty |= kLateUpdateMoment;
  if constexpr (requires {
                  &T::OnCameraPreDraw;
                  &T::OnCameraPostDraw;
                })
    if (std::is_same_v<decltype(&T::OnCameraPreDraw), void (Component::*)(Camera&)> &&
        std::is_same_v<decltype(&T::OnCameraPostDraw), void (Component::*)(Camera&)>)
      empty |= kCameraDrawMoments;
  return empty;
}

class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *object_; }
  // Defined with GameObject (object.h): read on every path of every frame, they are inlined.
  inline Transform& transform() const;
  inline World& world() const;
  const ComponentType* Type() const { return type_; }
  // Whether its type leaves the moment (an EveryFrameMoment) as Component's own empty one; false
  // when not known.
  bool LeavesEmpty(EveryFrameMoment moment) const { return (emptyMoments_ & moment) != 0; }

  bool Enabled() const { return enabled_; }
  // Runs OnEnable/OnDisable at once when the object is active in the hierarchy.
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const { return enabledNow_; }
  bool IsDestroying() const { return destroying_; }

  template <class T>
  T* GetComponent() const;

  // Timed routines. Starting one on an object that is not active logs and returns no id.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  // Delayed calls of one of this component's registered operations after scaled seconds. They
  // keep their time while the object is inactive and die with the component.
  void Invoke(std::string_view operation, float seconds, int argument = 0);
  void CancelInvoke(std::string_view operation);
  void CancelInvoke();
  bool IsInvoking(std::string_view operation) const;

  // Calls one of this component's registered operations by name. False when it has none by that name.
  bool CallOperation(std::string_view operation, int argument = 0);

  // The moments (see the top of this file).
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnFixedUpdate() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnAnimationMove() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnCameraPreDraw(Camera&) {}
  virtual void OnCameraPostDraw(Camera&) {}

 private:
  friend class GameObject;
  friend class World;
  friend class RoutineScheduler;

  template <class T>
  friend T* ComponentAs(Component& c);

  GameObject* object_ = nullptr;
  const ComponentType* type_ = nullptr;
  int typeIndex_ = -1;       // the registered type's number (ComponentType::index), -1 when unregistered
  bool enabled_ = true;      // the component's own flag
  bool enabledNow_ = false;  // OnEnable has run and OnDisable has not
  bool created_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool destroying_ = false;
  uint8_t emptyMoments_ = 0;  // EveryFrameMoment bits its type leaves empty (0 when not known)
  // Where it stands in the world's list of each every-frame moment it has (fixed update, update,
  // late update) while enabled; -1 when not listed there.
  int momentSlots_[3] = {-1, -1, -1};
  int routineCount_ = 0;
};

// The component as a T, or null when it is none: dynamic_cast's answer, without its cost on the
// paths that run every frame (GetComponent walks every component of an object). For a registered
// type the answer is worked out once per (type, T) and kept: where the T part lies in it, or that
// there is none. Each kept answer names the exact type it was worked out for, so a component of
// another type never reads it (a type described again under the same name, in tests). The answers
// live in a fixed table per T, so keeping one never allocates; unregistered types, and types past
// the table, take dynamic_cast every time.
template <class T>
T* ComponentAs(Component& c) {
  static_assert(std::is_base_of_v<Component, T> || std::is_polymorphic_v<T>);
  if constexpr (std::is_base_of_v<T, Component>) {
    return &c;
  } else {
    constexpr int kKept = 256;
    constexpr int32_t kNone = INT32_MIN;
    struct Answer {
      const std::type_info* type = nullptr;  // null until asked
      int32_t offset = kNone;                // from the Component part to the T part; kNone: no T
    };
    static Answer answers[kKept];  // by registered type number
    const int index = c.typeIndex_;
    if (index < 0 || index >= kKept) return dynamic_cast<T*>(&c);
    Answer& a = answers[index];
    const std::type_info* type = &typeid(c);
    if (a.type != type) {
      T* t = dynamic_cast<T*>(&c);
      a.type = type;
      a.offset = t ? int32_t(reinterpret_cast<char*>(t) - reinterpret_cast<char*>(&c)) : kNone;
      return t;
    }
    return a.offset == kNone ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(&c) + a.offset);
  }
}

}  // namespace engine
