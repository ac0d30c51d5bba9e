// The component type registry.
#include "engine/core/registry.h"

#include <algorithm>

namespace engine {

// One process-wide list owns a record per component type, and lookups scan it by name or by C++
// type. The list is built on first use, so registrations running during static initialization can
// rely on it. Bases are stored as type indexes and resolved at each search, so a base may register
// after the types derived from it.
TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry registry;
  return registry;
}

ComponentType& TypeRegistry::Add(std::string name, std::type_index type) {
  for (auto& t : types_) {
    if (t->name == name) {
      // The record keeps its address and index, so pointers to it stay valid, while pointers to
      // its old fields and operations do not.
      t->type = type;
      t->fields.clear();
      t->operations.clear();
      t->bases.clear();
      return *t;
    }
  }
  types_.push_back(std::make_unique<ComponentType>(std::move(name), type));
  types_.back()->index = int(types_.size()) - 1;
  return *types_.back();
}

const ComponentType* TypeRegistry::Find(std::string_view name) const {
  for (const auto& t : types_)
    if (t->name == name) return t.get();
  return nullptr;
}

const ComponentType* TypeRegistry::Find(std::type_index type) const {
  for (const auto& t : types_)
    if (t->type == type) return t.get();
  return nullptr;
}

std::vector<const ComponentType*> TypeRegistry::All() const {
  std::vector<const ComponentType*> all;
  for (const auto& t : types_) all.push_back(t.get());
  std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->name < b->name; });
  return all;
}

const FieldInfo* ComponentType::FindField(std::string_view fieldName) const {
  for (const auto& f : fields)
    if (f.name == fieldName) return &f;
  // Bases are searched depth first in listed order, and one that is not registered is skipped.
  for (const auto& b : bases)
    if (const ComponentType* base = TypeRegistry::Instance().Find(b))
      if (const FieldInfo* f = base->FindField(fieldName)) return f;
  return nullptr;
}

const OperationInfo* ComponentType::FindOperation(std::string_view operationName) const {
  for (const auto& o : operations)
    if (o.name == operationName) return &o;
  for (const auto& b : bases)
    if (const ComponentType* base = TypeRegistry::Instance().Find(b))
      if (const OperationInfo* o = base->FindOperation(operationName)) return o;
  return nullptr;
}

std::vector<const FieldInfo*> ComponentType::AllFields() const {
  std::vector<const FieldInfo*> all;
  // The first field of a name wins. Own fields are added first, so a derived "speed" hides a
  // base's "speed".
  auto add = [&all](const FieldInfo& f) {
    for (auto* e : all)
      if (e->name == f.name) return;
    all.push_back(&f);
  };
  for (const auto& f : fields) add(f);
  for (const auto& b : bases)
    if (const ComponentType* base = TypeRegistry::Instance().Find(b))
      for (auto* f : base->AllFields()) add(*f);
  return all;
}

}  // namespace engine
