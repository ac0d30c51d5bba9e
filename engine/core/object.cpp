// Scene objects and their component lists.
#include "engine/core/object.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

// Objects keep their own flags and component list here and hand the consequences of a change to
// their World. An object starts staged, so activity changes and added components are just recorded
// until it joins the world. Both ways of adding a component end in Attach. SendMessage goes from a
// component's type record to the operation of that name, and an OperationLookup can remember that
// step.
GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

GameObject::~GameObject() = default;

Scene* GameObject::scene() const {
  const Transform* t = &transform_;
  while (t->Parent()) t = t->Parent();
  return t->object_->scene_;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (!staged_) world_->RefreshStates(*this);
}

void GameObject::SetName(std::string name) {
  name_ = std::move(name);
  world_->ObjectsChanged(*this);
}

void GameObject::MarkSubtree(bool on) {
  // Taking a mark from an unmarked object does nothing, which keeps the unsigned count from
  // wrapping to 65535.
  if (!on && marks_ == 0) return;
  marks_ = uint16_t(on ? marks_ + 1 : marks_ - 1);
  const Transform* parent = transform_.Parent();
  // The subtree came into (or left) the marked part: a change there for whoever keeps its shape.
  if (world_->UpdateMarks(*this, parent && parent->object_->inMarked_)) world_->MarkedChanged(*this);
}

void GameObject::SetLayer(int layer) {
  if (layer == layer_) return;
  layer_ = layer;
  ++world_->layersVersion_;
}

const ComponentType* GameObject::LookUpType(const std::type_info& type) {
  return TypeRegistry::Instance().Find(std::type_index(type));
}

void GameObject::Attach(std::unique_ptr<Component> component, const ComponentType* type, uint8_t emptyMoments) {
  Component& c = *component;
  c.object_ = this;
  c.emptyMoments_ = emptyMoments;
  world_->HierarchyChanged(*this);
  c.type_ = type;
  c.typeIndex_ = type ? type->index : -1;
  components_.push_back(std::move(component));
  // This comes last because the component needs its owner, its type and its place in the list
  // before its moments run.
  if (!staged_ && activeInHierarchy_) world_->Reconcile(c);
}

Component* GameObject::AddComponent(const ComponentType& type) {
  if (!type.create) {
    Log::Error("Component type {} cannot be created (it is abstract)", type.name);
    return nullptr;
  }
  std::unique_ptr<Component> c = type.create();
  Component* raw = c.get();
  Attach(std::move(c), &type, type.emptyMoments);
  return raw;
}

namespace {

template <class Resolve>
int Send(const std::vector<std::unique_ptr<Component>>& components, int argument, Resolve&& resolve) {
  int called = 0;
  // A called operation may add components; visit the ones present now.
  const size_t n = components.size();
  // The second bound covers a list that shrinks during a call. With three components, a fourth
  // added by the first is not called in this pass.
  for (size_t i = 0; i < n && i < components.size(); ++i) {
    Component* c = components[i].get();
    if (c->IsDestroying() || !c->Type()) continue;
    if (const OperationInfo* op = resolve(*c->Type())) {
      // If the call destroyed the component, the list itself may be gone too, so the loop ends
      // without touching it again.
      Handle<Component> guard(c);
      op->call(*c, argument);
      ++called;
      if (!guard) break;
    }
  }
  return called;
}

}  // namespace

int GameObject::SendMessage(std::string_view operation, int argument) {
  return Send(components_, argument, [&](const ComponentType& type) { return type.FindOperation(operation); });
}

int GameObject::SendMessage(std::string_view operation, int argument, OperationLookup& lookup) {
  return Send(components_, argument, [&](const ComponentType& type) { return lookup.Find(type, operation); });
}

// Results are keyed by type alone, so one lookup must serve a single operation name. A null result
// is remembered as well, which spares types without the operation a repeated search.
const OperationInfo* OperationLookup::Find(const ComponentType& type, std::string_view operation) {
  for (const auto& [t, op] : resolved_)
    if (t == &type) return op;
  const OperationInfo* op = type.FindOperation(operation);
  resolved_.emplace_back(&type, op);
  return op;
}

}  // namespace engine
