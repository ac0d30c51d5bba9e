// State behaviours: code attached to the states of an animation state machine, told when a state
// is entered, updated, moves the character, is left, and when the sub-machine holding it is left.
// Each animator gets its own instances (one per behaviour entry of each state), made when the
// controller is bound, with their fields read from the controller file. A behaviour type registers
// its name and fields like a component type does:
//
//   namespace { const engine::BehaviourRegistration<Slam> kSlam("Slam", [](auto& t) {
//     t.Field("power", &Slam::power);
//   }); }
//
// The order of the moments is documented on Animator (animator.h) and in docs/animation.md.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/fields.h"

namespace engine {

class Animator;
struct AnimatorStateInfo;
class BehaviourType;

class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;

  // The state began playing: a transition into it started, or it was played directly.
  virtual void OnStateEnter(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
  // Every animation update in which the state plays (entry frame included, exit frame excluded).
  virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
  // The root-motion moment of every playing state: the step is on the animator (DeltaPosition) and
  // may be changed or dropped here, before the object's components see it.
  virtual void OnStateMove(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
  // The state stopped playing: its transition out completed, or it was replaced at once.
  virtual void OnStateExit(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
  // The layer left a sub-machine that holds this behaviour's state (through its exit or by a
  // transition to a state outside it). Comes before the state's own exit.
  virtual void OnStateMachineExit(Animator&, int /*stateMachinePathHash*/) {}

  const BehaviourType* Type() const { return type_; }

 private:
  friend std::unique_ptr<StateMachineBehaviour> CreateBehaviour(const BehaviourType&, const nlohmann::json&,
                                                                std::string&);
  const BehaviourType* type_ = nullptr;
};

struct BehaviourFieldInfo {
  std::string name;
  std::string kind;
  std::function<bool(StateMachineBehaviour&, const nlohmann::json&, LoadContext&)> load;
};

class BehaviourType {
 public:
  BehaviourType(std::string typeName, std::type_index typeId) : name(std::move(typeName)), type(typeId) {}
  // Own fields first, then the bases'.
  const BehaviourFieldInfo* FindField(std::string_view fieldName) const;

  std::string name;
  std::type_index type;
  std::function<std::unique_ptr<StateMachineBehaviour>()> create;  // empty for abstract types
  std::vector<BehaviourFieldInfo> fields;
  std::vector<std::type_index> bases;
};

class BehaviourRegistry {
 public:
  static BehaviourRegistry& Instance();
  BehaviourType& Add(std::string name, std::type_index type);
  const BehaviourType* Find(std::string_view name) const;
  const BehaviourType* Find(std::type_index type) const;

 private:
  std::vector<std::unique_ptr<BehaviourType>> types_;
};

// A new instance of the type with the fields of `fields` (an object of field name to value, the
// "type" key aside). Null with the reason in `error` ("<place>: <reason>") on a bad field.
std::unique_ptr<StateMachineBehaviour> CreateBehaviour(const BehaviourType& type, const nlohmann::json& fields,
                                                       std::string& error);

template <class T>
class BehaviourTypeBuilder {
 public:
  explicit BehaviourTypeBuilder(BehaviourType& type) : type_(type) {}

  template <class F, class C>
  BehaviourTypeBuilder& Field(const char* name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    BehaviourFieldInfo f;
    f.name = name;
    f.kind = FieldCodec<F>::Kind();
    f.load = [member](StateMachineBehaviour& b, const nlohmann::json& j, LoadContext& ctx) {
      return FieldCodec<F>::Read(static_cast<T&>(b).*member, j, ctx);
    };
    for (auto& e : type_.fields) {
      if (e.name == f.name) {
        e = std::move(f);
        return *this;
      }
    }
    type_.fields.push_back(std::move(f));
    return *this;
  }
  // Inherits the fields of a registered base type (looked up when used).
  template <class B>
  BehaviourTypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    type_.bases.push_back(typeid(B));
    return *this;
  }

 private:
  BehaviourType& type_;
};

template <class T>
struct BehaviourRegistration {
  template <class Describe>
  BehaviourRegistration(const char* name, Describe describe) {
    static_assert(std::is_base_of_v<StateMachineBehaviour, T>);
    BehaviourType& type = BehaviourRegistry::Instance().Add(name, typeid(T));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      type.create = [] { return std::unique_ptr<StateMachineBehaviour>(new T()); };
    }
    BehaviourTypeBuilder<T> builder(type);
    describe(builder);
  }
};

}  // namespace engine
