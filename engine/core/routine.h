// Timed routines: C++20 coroutines owned by a component. A routine runs at once when started, up to
// its first wait, and is resumed by the world once per frame (after the every-frame updates, or at
// the end of the frame for EndOfFrame) when its wait is over. Every wait lasts at least until the
// next frame, except EndOfFrame, which resumes in the end-of-frame phase of the frame it was asked in.
// Routines stop when their owner's object is deactivated or destroyed; disabling only the component
// does not stop them. Coroutine frames come from a pool, so starting a routine in steady state
// does not touch the heap.
//
//   Routine Blink() {
//     for (;;) {
//       co_await WaitSeconds{0.5f};   // scaled game time
//       co_await NextFrame{};
//     }
//   }
//   StartRoutine(Blink());
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/core/coroutine.h"
#include "engine/core/time.h"

namespace engine {

struct WaitSeconds {
  float seconds = 0.0f;
};  // scaled game time; never ends at time scale 0
struct WaitRealSeconds {
  float seconds = 0.0f;
};  // real time, unaffected by the time scale
struct NextFrame {};
struct EndOfFrame {};
// Waits until the condition reads true; it is first tested on the next frame.
template <class F>
struct WaitUntil {
  F condition;
};
template <class F>
WaitUntil(F) -> WaitUntil<F>;

// Running marks the routine on the stack now; the kinds from EndOfFrame on are the ones the
// scheduler looks at again after a resume.
enum class WaitKind : uint8_t { None, NextFrame, Seconds, RealSeconds, Until, Running, EndOfFrame, Child, Finished };

namespace routine_detail {
// The clock of the world whose routines are running (set by the world each frame), read inline by
// every wait so that suspending costs no calls.
extern const Time* gClock;
inline double ScaledNow() { return gClock->time; }
inline double RealNow() { return gClock->realtimeSinceStartup; }
inline int64_t FrameNow() { return gClock->frameCount; }
}  // namespace routine_detail

class Routine {
 public:
  struct promise_type;
  using CoHandle = coro::coroutine_handle<promise_type>;

  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0.0;
    int64_t frame = 0;  // the frame it last ran in, set by whoever resumes it
    bool (*test)(void*) = nullptr;
    void* testState = nullptr;
    CoHandle child;   // the routine this one awaits
    CoHandle parent;  // the routine that awaits this one

    Routine get_return_object() { return Routine(CoHandle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    struct Final {
      bool await_ready() const noexcept { return false; }
      void await_suspend(CoHandle h) const noexcept { h.promise().wait = WaitKind::Finished; }
      void await_resume() const noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // The frame waits hold nothing, so a suspension stores only the kind.
    template <WaitKind K>
    struct FrameWait {
      bool await_ready() const noexcept { return false; }
      void await_suspend(CoHandle h) const noexcept { h.promise().wait = K; }
      void await_resume() const noexcept {}
    };
    struct TimeWait {
      WaitKind kind;
      double until;
      bool await_ready() const noexcept { return false; }
      void await_suspend(CoHandle h) const noexcept {
        h.promise().wait = kind;
        h.promise().until = until;
      }
      void await_resume() const noexcept {}
    };
    TimeWait await_transform(WaitSeconds w) {
      return {WaitKind::Seconds, routine_detail::ScaledNow() + double(w.seconds)};
    }
    TimeWait await_transform(WaitRealSeconds w) {
      return {WaitKind::RealSeconds, routine_detail::RealNow() + double(w.seconds)};
    }
    FrameWait<WaitKind::NextFrame> await_transform(NextFrame) { return {}; }
    FrameWait<WaitKind::EndOfFrame> await_transform(EndOfFrame) { return {}; }

    template <class F>
    struct Until {
      promise_type* p;
      F condition;
      bool await_ready() const noexcept { return false; }
      void await_suspend(CoHandle) noexcept {
        p->wait = WaitKind::Until;
        p->test = [](void* self) { return bool(static_cast<Until*>(self)->condition()); };
        p->testState = this;
      }
      void await_resume() noexcept {
        p->test = nullptr;
        p->testState = nullptr;
      }
    };
    template <class F>
    Until<F> await_transform(WaitUntil<F> w) {
      return {this, std::move(w.condition)};
    }

    // Awaiting another routine runs it at once; the caller goes on when it has finished.
    struct Child {
      CoHandle child;
      bool await_ready() const noexcept { return !child; }
      bool await_suspend(CoHandle self) noexcept;
      void await_resume() const noexcept {}
    };
    Child await_transform(Routine&& r) { return {r.Release()}; }
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : h_(std::exchange(other.h_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (h_) h_.destroy();
      h_ = std::exchange(other.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  bool Valid() const { return bool(h_); }
  CoHandle Release() { return std::exchange(h_, {}); }

 private:
  explicit Routine(CoHandle h) : h_(h) {}
  CoHandle h_;
};

// Identifies a started routine for StopRoutine; 0 is "none".
struct RoutineId {
  uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const RoutineId&) const = default;
};

// Counters the benchmarks and tests read.
struct RoutinePoolStats {
  uint64_t heapAllocations = 0;  // frames that had to come from the heap (pool empty or frame too big)
  uint64_t pooledAllocations = 0;
};
RoutinePoolStats GetRoutinePoolStats();

}  // namespace engine
