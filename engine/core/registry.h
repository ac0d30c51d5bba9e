// The registry of component types: each type's name, how to create it, its fields (loaded from
// content and shown by the debug inspector) and the operations data may call by name (buttons,
// animation events, delayed calls). Types register themselves from their own source file:
//
//   namespace { const engine::Registration<Spinner> kSpinner("Spinner", [](auto& t) {
//     t.Field("speed", &Spinner::speed);
//     t.Operation("Reverse", &Spinner::Reverse);
//   }); }
//
// Field codecs live in engine/core/fields.h; include it where a type registers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class Component;
class LoadContext;

struct FieldInfo {
  std::string name;
  std::string kind;  // for the inspector: "float", "ref GameObject", "list int", ...
  // Reads a JSON value into the component; false (with the reason given to the context) when the
  // value does not fit the field.
  std::function<bool(Component&, const nlohmann::json&, LoadContext&)> load;
  std::function<void(const Component&, nlohmann::json&)> show;
};

struct OperationInfo {
  std::string name;
  std::function<void(Component&, int)> call;
};

class ComponentType {
 public:
  ComponentType(std::string typeName, std::type_index typeId) : name(std::move(typeName)), type(typeId) {}

  // Own entries first, then the bases' (a derived type may replace a base's entry by name).
  const FieldInfo* FindField(std::string_view fieldName) const;
  const OperationInfo* FindOperation(std::string_view operationName) const;
  // Every field, bases' included, each name once.
  std::vector<const FieldInfo*> AllFields() const;

  std::string name;
  std::type_index type;
  int index = -1;                                      // the type's number, in order of registration
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  std::vector<std::type_index> bases;
  // What the interface walk takes this type for (a rectangle, a graphic, ...), worked out the first
  // time it meets the type; -1 until then. Kept here so the walk looks nothing up per component.
  mutable int8_t interfaceKind = -1;
  // The every-frame moments the type leaves empty (EmptyMomentsOf), for components made from here.
  uint8_t emptyMoments = 0;
  // Whether the type has an OnAnimationMove of its own: an animator's root-motion moment calls only
  // those. True unless the registration saw it inherit the empty one.
  bool animationMove = true;
};

class TypeRegistry {
 public:
  static TypeRegistry& Instance();

  // Adds a type or returns the existing record of that name (emptied, to be described again).
  ComponentType& Add(std::string name, std::type_index type);
  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Find(std::type_index type) const;
  std::vector<const ComponentType*> All() const;

 private:
  std::vector<std::unique_ptr<ComponentType>> types_;
};

}  // namespace engine
