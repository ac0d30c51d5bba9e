// Change notices for plain fields that something keeps work derived from (the interface pass keeps
// each graphic's triangles): the fields of one component share a ChangeMark, and each field is a
// Watched value that moves the mark on whenever an assignment changes its bytes. The keeper then
// compares the mark's one number with the one it saw, instead of every field, frame after frame.
//
// A Watched field reads like the value (it converts implicitly, and `->` reaches a member of it) and
// assigns like it (`image.fillAmount = 0.5f;`, `+=` and the like), from game code, content files,
// animated properties and tweens alike. A part of a value changes through SetMember
// (`text.color.SetMember(&Color::a, 0.5f)`) or Edit(), which moves the mark on first
// (`text.color.Edit().a -= fade;`). There is no other way to write it, so no write is missed.
// Assigning the same bytes again is no change (a steady value set every frame costs the keeper
// nothing); a NaN assigned over the same NaN is no change either.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace engine {

// A place on a keeper's list of what changed (a renderer on the render system's): posting it is a
// flag test and a push, no call. The keeper takes each off its list and clears `listed` as it does,
// and keeps room on the list for everything that may post (a steady frame allocates nothing).
struct ChangeNotice {
  std::vector<ChangeNotice*>* list = nullptr;  // the keeper's; null while nobody keeps one
  ChangeNotice* nextOnTransform = nullptr;     // the chain of the transform it watches, if any
  bool listed = false;
  void Post() {
    if (listed || !list) return;
    listed = true;
    list->push_back(this);
  }
};

class ChangeMark {
 public:
  // Starts at 1 and moves on with every change of a field it watches (skipping 0, which a keeper
  // may use for "never seen").
  uint32_t Version() const { return version_; }
  void Changed() {
    if (++version_ == 0) version_ = 1;
    if (notice_) notice_->Post();
  }
  // Posted at every change from now on (one at most; null for none), for a keeper that would
  // rather hear of a change than compare versions.
  void SetNotice(ChangeNotice* notice) { notice_ = notice; }

 private:
  uint32_t version_ = 1;
  ChangeNotice* notice_ = nullptr;
};

template <class T>
class Watched {
  static_assert(std::is_trivially_copyable_v<T>, "Watched values are compared as bytes");

 public:
  using Value = T;

  explicit Watched(ChangeMark& mark, const T& value = T()) : value_(value), mark_(&mark) {}
  // A copy belongs to another owner's mark: a component copies values, not marks.
  Watched(const Watched&) = delete;
  Watched& operator=(const Watched& other) { return *this = other.value_; }

  Watched& operator=(const T& value) {
    if (std::memcmp(&value_, &value, sizeof(T)) != 0) {
      value_ = value;
      mark_->Changed();
    }
    return *this;
  }

  operator const T&() const { return value_; }  // NOLINT: reads as the value
  const T& Get() const { return value_; }
  const T* operator->() const { return &value_; }
  // One member of the value, as a change of the whole: `text.color.SetMember(&Color::a, 0.5f)`.
  template <class M, class C>
  Watched& SetMember(M C::*member, const M& value) {
    static_assert(std::is_same_v<C, T>);
    T next = value_;
    next.*member = value;
    return *this = next;
  }
  // The value to change in part; the mark moves on whether or not it is then changed.
  T& Edit() {
    mark_->Changed();
    return value_;
  }

  template <class U>
  Watched& operator+=(const U& d) {
    return *this = T(value_ + d);
  }
  template <class U>
  Watched& operator-=(const U& d) {
    return *this = T(value_ - d);
  }
  template <class U>
  Watched& operator*=(const U& d) {
    return *this = T(value_ * d);
  }
  template <class U>
  Watched& operator/=(const U& d) {
    return *this = T(value_ / d);
  }

 private:
  T value_;
  ChangeMark* mark_;
};

}  // namespace engine
