// A move-only callable with inline storage: tween setters and callbacks live in pooled records, and
// this keeps making a tween free of heap allocations for any callable up to the inline size (a few
// pointers and values). A larger callable still works; it goes to the heap and is counted, so a
// benchmark can see it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

namespace small_function_detail {
inline uint64_t& HeapCount() {
  static uint64_t count = 0;
  return count;
}
}  // namespace small_function_detail

// How many callables did not fit inline since the start.
inline uint64_t SmallFunctionHeapCount() { return small_function_detail::HeapCount(); }

template <class Signature, size_t Size = 48>
class SmallFunction;

template <class R, class... A, size_t Size>
class SmallFunction<R(A...), Size> {
 public:
  SmallFunction() = default;
  SmallFunction(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, SmallFunction> &&
                                              std::is_invocable_r_v<R, std::decay_t<F>&, A...>>>
  SmallFunction(F&& f) {
    Assign(std::forward<F>(f));
  }
  SmallFunction(SmallFunction&& other) noexcept { MoveFrom(other); }
  SmallFunction& operator=(SmallFunction&& other) noexcept {
    if (this != &other) {
      Reset();
      MoveFrom(other);
    }
    return *this;
  }
  SmallFunction(const SmallFunction&) = delete;
  SmallFunction& operator=(const SmallFunction&) = delete;
  ~SmallFunction() { Reset(); }

  explicit operator bool() const { return invoke_ != nullptr; }
  R operator()(A... args) const {
    return invoke_(const_cast<void*>(static_cast<const void*>(storage_)), std::forward<A>(args)...);
  }

  void Reset() {
    if (manage_) manage_(Op::Destroy, storage_, nullptr);
    invoke_ = nullptr;
    manage_ = nullptr;
  }

 private:
  enum class Op { Move, Destroy };
  using Invoke = R (*)(void*, A...);
  using Manage = void (*)(Op, void* self, void* from);

  template <class F>
  void Assign(F&& f) {
    using T = std::decay_t<F>;
    if constexpr (sizeof(T) <= Size && alignof(T) <= alignof(std::max_align_t) &&
                  std::is_nothrow_move_constructible_v<T>) {
      new (storage_) T(std::forward<F>(f));
      invoke_ = [](void* s, A... args) -> R { return (*static_cast<T*>(s))(std::forward<A>(args)...); };
      manage_ = [](Op op, void* self, void* from) {
        if (op == Op::Move) {
          new (self) T(std::move(*static_cast<T*>(from)));
          static_cast<T*>(from)->~T();
        } else {
          static_cast<T*>(self)->~T();
        }
      };
    } else {
      ++small_function_detail::HeapCount();
      *reinterpret_cast<T**>(storage_) = new T(std::forward<F>(f));
      invoke_ = [](void* s, A... args) -> R { return (**static_cast<T**>(s))(std::forward<A>(args)...); };
      manage_ = [](Op op, void* self, void* from) {
        if (op == Op::Move) {
          *static_cast<T**>(self) = *static_cast<T**>(from);
        } else {
          delete *static_cast<T**>(self);
        }
      };
    }
  }

  void MoveFrom(SmallFunction& other) {
    if (!other.manage_) return;
    other.manage_(Op::Move, storage_, other.storage_);
    invoke_ = other.invoke_;
    manage_ = other.manage_;
    other.invoke_ = nullptr;
    other.manage_ = nullptr;
  }

  alignas(std::max_align_t) unsigned char storage_[Size];
  Invoke invoke_ = nullptr;
  Manage manage_ = nullptr;
};

}  // namespace engine
