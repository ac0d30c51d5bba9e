// Scene objects: a name, tag, layer, active flag, transform and an ordered list of components.
// Objects are created and destroyed through the World; destruction is deferred to the end of the
// frame, after which every Handle to the object or its components reads empty.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;
class World;
class ComponentType;
struct OperationInfo;

// What one operation name resolves to, type by type. Component types are described once, when the
// program starts (their registrations), so what a type resolves a name to never changes after.
class OperationLookup {
 public:
  const OperationInfo* Find(const ComponentType& type, std::string_view operation);

 private:
  std::vector<std::pair<const ComponentType*, const OperationInfo*>> resolved_;
};

class GameObject final : public Tracked {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name);
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer);  // moves World::LayersVersion on when it changes

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Runs the enable or disable moments of every component below at once.
  void SetActive(bool active);
  bool IsDestroying() const { return destroying_; }
  // Marks the subtree at this object (or takes one mark away; marks nest): the world counts the
  // changes of the hierarchy at or below a marked object apart (World::MarkedVersion). A canvas marks
  // its object while it exists, so the interface's shape is told apart from the 3D scene's.
  void MarkSubtree(bool on);
  // Whether this object or one above it is marked.
  bool InMarkedSubtree() const { return inMarked_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return *world_; }
  // The scene this object's root belongs to (null while it is being built from data).
  Scene* scene() const;

  // Adds a component; on an object active in the hierarchy it is created and enabled at once.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c), LookUpType(typeid(T)), EmptyMomentsOf<T>());
    return ref;
  }
  // Adds a component of a registered type by its type record. Null for an abstract type.
  Component* AddComponent(const ComponentType& type);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = ComponentAs<T>(*c); t && !c->destroying_) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
      if (auto* t = ComponentAs<T>(*c); t && !c->destroying_) out.push_back(t);
  }
  // This object first, then its descendants depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.Children())
      if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents(out);
    for (Transform* child : transform_.Children()) child->gameObject().GetComponentsInChildren(out, includeInactive);
  }
  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Calls the named operation on every component of this object that has it, in component order.
  // Returns how many were called.
  int SendMessage(std::string_view operation, int argument = 0);
  // The same, for a caller that sends one name again and again (an animation event): `lookup`
  // keeps what the name resolved to for each component type met, so each type is searched once.
  int SendMessage(std::string_view operation, int argument, OperationLookup& lookup);

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  static const ComponentType* LookUpType(const std::type_info& type);
  void Attach(std::unique_ptr<Component> component, const ComponentType* type, uint8_t emptyMoments);

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when the object joins a scene
  bool destroying_ = false;
  bool staged_ = true;      // built but not yet part of the world (no moments run)
  bool inMarked_ = false;   // this object or one above it is marked (MarkSubtree)
  uint16_t marks_ = 0;      // the marks on this object
  Scene* scene_ = nullptr;  // meaningful on roots
  int worldIndex_ = -1;
  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
};

inline Transform& Component::transform() const { return object_->transform(); }
inline World& Component::world() const { return object_->world(); }

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace engine
