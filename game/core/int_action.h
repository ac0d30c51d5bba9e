// A hub handler: one operation of one subscriber that takes one integer. Two handlers are equal when
// they name the same subscriber object and the same operation, so a handler made afresh for the same
// operation matches the one that was subscribed. A subscriber that is an engine object (a component,
// an animation-state behaviour) is tracked: once the engine destroys it, the handler reads as dead and
// the hub skips it.
//
//   AddEvent(EventName::RoundReset, IntAction::Of<&GameLoop::RoundReset>(this));
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "engine/core/handle.h"

namespace game {

namespace action_detail {

// The operation's own name, read from the compiler's spelling of the template argument
// ("&game::GameLoop::RoundReset" becomes "RoundReset"). GCC and Clang both spell it "Op = &...".
template <auto Op>
constexpr std::string_view OperationName() {
  constexpr std::string_view f = __PRETTY_FUNCTION__;
  constexpr size_t at = f.find("Op = ");
  if constexpr (at == std::string_view::npos) {
    return "?";
  } else {
    constexpr std::string_view rest = f.substr(at + 5);
    constexpr size_t end = rest.find_first_of(";]");
    constexpr std::string_view full = rest.substr(0, end);
    constexpr size_t colon = full.rfind("::");
    return colon == std::string_view::npos ? full : full.substr(colon + 2);
  }
}

template <class M>
struct MemberOf;
template <class C, class R, class A>
struct MemberOf<R (C::*)(A)> {
  using type = C;
};

// One record per operation: its address is the operation's identity.
struct Operation {
  void (*call)(void* target, int32_t value);
  std::string_view name;
};

template <auto Op>
void Thunk(void* target, int32_t value) {
  using C = typename MemberOf<decltype(Op)>::type;
  (static_cast<C*>(target)->*Op)(value);
}

template <auto Op>
inline constexpr Operation kOperation{&Thunk<Op>, OperationName<Op>()};

// The life block of subscribers the engine does not track: always alive, so a raise tests every
// handler the same way, without a branch for "untracked".
extern engine::LifeBlock gImmortal;

}  // namespace action_detail

class IntAction {
 public:
  // The null handler: subscribing it does nothing.
  IntAction() = default;

  // The operation Op (a member taking one int) of the subscriber.
  template <auto Op, class T>
  static IntAction Of(T* subscriber) {
    using C = typename action_detail::MemberOf<decltype(Op)>::type;
    static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>, "the operation must belong to the subscriber");
    if (!subscriber) return {};
    IntAction a;
    a.target_ = static_cast<C*>(subscriber);
    a.call_ = action_detail::kOperation<Op>.call;
    a.op_ = &action_detail::kOperation<Op>;
    if constexpr (std::is_base_of_v<engine::Tracked, T>) {
      a.life_ = static_cast<const engine::Tracked*>(subscriber)->Life();
    } else {
      a.life_ = &action_detail::gImmortal;
    }
    a.Acquire();
    return a;
  }

  IntAction(const IntAction& other) : target_(other.target_), call_(other.call_), op_(other.op_), life_(other.life_) {
    Acquire();
  }
  IntAction(IntAction&& other) noexcept
      : target_(other.target_), call_(other.call_), op_(other.op_), life_(other.life_) {
    other.life_ = &action_detail::gImmortal;
  }
  IntAction& operator=(IntAction&& other) noexcept {
    if (this != &other) {
      Release();
      target_ = other.target_;
      call_ = other.call_;
      op_ = other.op_;
      life_ = other.life_;
      other.life_ = &action_detail::gImmortal;
    }
    return *this;
  }
  IntAction& operator=(const IntAction& other) {
    if (this != &other) {
      Release();
      target_ = other.target_;
      call_ = other.call_;
      op_ = other.op_;
      life_ = other.life_;
      Acquire();
    }
    return *this;
  }
  ~IntAction() { Release(); }

  explicit operator bool() const { return call_ != nullptr; }
  bool operator==(const IntAction& other) const { return target_ == other.target_ && op_ == other.op_; }

  // False once an engine-tracked subscriber has been destroyed; untracked subscribers never die.
  bool Alive() const { return life_->alive; }
  void operator()(int32_t value) const { call_(target_, value); }

  std::string_view OperationName() const { return op_ ? op_->name : std::string_view{}; }
  const void* Subscriber() const { return target_; }

 private:
  void Acquire() {
    if (life_ != &action_detail::gImmortal) ++life_->handles;
  }
  void Release() {
    if (life_ != &action_detail::gImmortal && --life_->handles == 0 && !life_->alive) delete life_;
    life_ = &action_detail::gImmortal;
  }

  void* target_ = nullptr;
  void (*call_)(void*, int32_t) = nullptr;
  const action_detail::Operation* op_ = nullptr;
  engine::LifeBlock* life_ = &action_detail::gImmortal;  // never null
};

}  // namespace game
