// Weak handles: references between objects and components that read as empty once their target is
// destroyed. The scene owns objects and objects own components; nothing else owns either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

// Shared by a tracked thing and the handles that point at it. The thing marks it dead when it goes;
// whichever of (thing, last handle) goes last frees it.
struct LifeBlock {
  uint32_t handles = 0;
  bool alive = true;
};

class Tracked {
 public:
  Tracked() : life_(new LifeBlock) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() {
    life_->alive = false;
    if (life_->handles == 0) delete life_;
  }
  LifeBlock* Life() const { return life_; }

 private:
  LifeBlock* life_;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) : ptr_(target), life_(target ? target->Life() : nullptr) { Acquire(); }
  Handle(T& target) : Handle(&target) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>>>
  Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.Get())) {}
  Handle(const Handle& other) : ptr_(other.ptr_), life_(other.life_) { Acquire(); }
  Handle(Handle&& other) noexcept : ptr_(other.ptr_), life_(other.life_) {
    other.ptr_ = nullptr;
    other.life_ = nullptr;
  }
  Handle& operator=(const Handle& other) {
    if (this != &other) {
      Release();
      ptr_ = other.ptr_;
      life_ = other.life_;
      Acquire();
    }
    return *this;
  }
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      Release();
      ptr_ = other.ptr_;
      life_ = other.life_;
      other.ptr_ = nullptr;
      other.life_ = nullptr;
    }
    return *this;
  }
  ~Handle() { Release(); }

  // The target, or null once it has been destroyed (or if the handle was never set).
  T* Get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Handle& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }
  void Reset() {
    Release();
    ptr_ = nullptr;
    life_ = nullptr;
  }

 private:
  void Acquire() {
    if (life_) ++life_->handles;
  }
  void Release() {
    if (!life_) return;
    if (--life_->handles == 0 && !life_->alive) delete life_;
  }

  T* ptr_ = nullptr;
  LifeBlock* life_ = nullptr;
};

}  // namespace engine
