// The behaviour type registry and the making of behaviour instances from controller data.
#include "engine/animation/behaviour.h"

namespace engine {

namespace {

// Behaviour fields live in the controller file, which has no objects: references cannot resolve.
class BehaviourContext final : public LoadContext {
 public:
  GameObject* ResolvePath(std::string_view) override { return nullptr; }
  // Run at once, since this context keeps no list of fixes for later.
  void Defer(std::function<void()> fix) override { fix(); }
};

}  // namespace

// A type's own field hides a base's of the same name. Bases are looked up at each call, so a base
// may register after the type that names it; until then it is skipped.
const BehaviourFieldInfo* BehaviourType::FindField(std::string_view fieldName) const {
  for (const auto& f : fields)
    if (f.name == fieldName) return &f;
  for (const auto& b : bases)
    if (const BehaviourType* base = BehaviourRegistry::Instance().Find(b))
      if (const BehaviourFieldInfo* f = base->FindField(fieldName)) return f;
  return nullptr;
}

// Built on the first call, so registrations made during static initialisation can use it in
// whatever order they run.
BehaviourRegistry& BehaviourRegistry::Instance() {
  static BehaviourRegistry registry;
  return registry;
}

BehaviourType& BehaviourRegistry::Add(std::string name, std::type_index type) {
  for (auto& t : types_) {
    if (t->name == name) {
      *t = BehaviourType(std::move(name), type);
      return *t;
    }
  }
  // Each type has its own allocation, so growing the vector doesn't move types already handed out.
  types_.push_back(std::make_unique<BehaviourType>(std::move(name), type));
  return *types_.back();
}

const BehaviourType* BehaviourRegistry::Find(std::string_view name) const {
  for (const auto& t : types_)
    if (t->name == name) return t.get();
  return nullptr;
}

const BehaviourType* BehaviourRegistry::Find(std::type_index type) const {
  for (const auto& t : types_)
    if (t->type == type) return t.get();
  return nullptr;
}

std::unique_ptr<StateMachineBehaviour> CreateBehaviour(const BehaviourType& type, const nlohmann::json& fields,
                                                       std::string& error) {
  if (!type.create) {
    error = "behaviour type \"" + type.name + "\" cannot be created";
    return nullptr;
  }
  std::unique_ptr<StateMachineBehaviour> b = type.create();
  // A bare pointer: the type must outlive the instance.
  b->type_ = &type;
  BehaviourContext ctx;
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    if (it.key() == "type") continue;
    ctx.place = "/" + it.key();
    const BehaviourFieldInfo* f = type.FindField(it.key());
    if (!f) {
      error = ctx.place + ": " + type.name + " has no field \"" + it.key() + "\"";
      return nullptr;
    }
    // Either sign refuses the field, a false return or an error left in the context; without a
    // message the error reads like "/power: bad value".
    if (!f->load(*b, it.value(), ctx) || ctx.Failed()) {
      error = ctx.error.empty() ? ctx.place + ": bad value" : ctx.error;
      return nullptr;
    }
  }
  return b;
}

}  // namespace engine
