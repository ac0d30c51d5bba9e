// Coroutine frame pool, nested-routine awaiting and the per-world scheduler.
#include <cstdlib>
#include <exception>
#include <new>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/core/world_internals.h"

// Under the address sanitizer a pooled frame is poisoned while it is free (all but the free-list
// link), so a routine resumed or touched after its frame went back to the pool is reported.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define BRIO_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define BRIO_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define BRIO_POOL_POISON(p, n) ((void)(p), (void)(n))
#define BRIO_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {
namespace {

// Frames are pooled by size class (64-byte steps up to 4 KiB) and never go back to the heap: once
// as many routines of a size have been alive at once as ever will be, their frames never come from
// the heap again. Single-threaded by design, like the engine.
constexpr size_t kClassBytes = 64;
constexpr size_t kClasses = 64;
constexpr size_t kBatch = 8;  // frames made at once when a class runs empty

struct FreeNode {
  FreeNode* next;
};

struct Pool {
  FreeNode* free[kClasses] = {};
  RoutinePoolStats stats;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

size_t ClassOf(size_t size) { return (size + kClassBytes - 1) / kClassBytes; }

}  // namespace

RoutinePoolStats GetRoutinePoolStats() { return ThePool().stats; }

void* Routine::promise_type::operator new(std::size_t size) {
  Pool& pool = ThePool();
  const size_t c = ClassOf(size);
  if (c < kClasses) {
    if (FreeNode* n = pool.free[c]) {
      pool.free[c] = n->next;
      ++pool.stats.pooledAllocations;
      BRIO_POOL_UNPOISON(n, c * kClassBytes);
      return n;
    }
    // An empty class is refilled with a batch of frames in one allocation, so a burst of routines
    // beyond the most that were ever alive at once rarely reaches the heap.
    ++pool.stats.heapAllocations;
    const size_t bytes = c * kClassBytes;
    // On cache-line boundaries: a frame then spans as few lines as its size allows.
    char* block = static_cast<char*>(::operator new (bytes* kBatch, std::align_val_t{kClassBytes}));
    for (size_t i = kBatch - 1; i >= 1; --i) {
      auto* n = reinterpret_cast<FreeNode*>(block + i * bytes);
      n->next = pool.free[c];
      pool.free[c] = n;
      BRIO_POOL_POISON(reinterpret_cast<char*>(n) + sizeof(FreeNode), bytes - sizeof(FreeNode));
    }
    return block;
  }
  ++pool.stats.heapAllocations;
  return ::operator new(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) {
  const size_t c = ClassOf(size);
  if (c < kClasses) {
    auto* n = static_cast<FreeNode*>(p);
    n->next = ThePool().free[c];
    ThePool().free[c] = n;
    BRIO_POOL_POISON(reinterpret_cast<char*>(p) + sizeof(FreeNode), c * kClassBytes - sizeof(FreeNode));
    return;
  }
  ::operator delete(p);
}

void Routine::promise_type::unhandled_exception() {
  Log::Error("A timed routine threw an exception; stopping the game");
  std::terminate();
}

bool Routine::promise_type::Child::await_suspend(CoHandle self) noexcept {
  self.promise().child = child;
  self.promise().wait = WaitKind::Child;
  child.promise().parent = self;
  child.promise().wait = WaitKind::Running;
  child.promise().frame = self.promise().frame;
  child.resume();
  if (!child.done()) return true;
  child.destroy();
  self.promise().child = {};
  self.promise().wait = WaitKind::Running;  // it goes straight on
  return false;
}

namespace routine_detail {
const Time* gClock = nullptr;
}  // namespace routine_detail

RoutineScheduler::~RoutineScheduler() {
  for (auto& r : records_) Destroy(r);
}

Routine::CoHandle RoutineScheduler::Leaf(Routine::CoHandle h) {
  while (h.promise().child) h = h.promise().child;
  return h;
}

void RoutineScheduler::Destroy(Record& r) {
  if (!r.root) return;
  Routine::CoHandle leaf = Leaf(r.root);
  while (leaf) {
    Routine::CoHandle parent = leaf.promise().parent;
    leaf.destroy();
    leaf = parent;
  }
  r.root = {};
  if (r.owner) --r.owner->routineCount_;
  r.owner = nullptr;
  dirty_ = true;
}

RoutineId RoutineScheduler::Start(Component& owner, Routine routine) {
  if (!routine.Valid()) return {};
  Record r;
  r.id = nextId_++;
  if (nextId_ == 0) nextId_ = 1;
  r.root = routine.Release();
  r.owner = &owner;
  ++owner.routineCount_;
  records_.push_back(r);
  // Run at once up to the first wait, on the owner's clock: a routine may be started outside its
  // world's frame while another world is the current one.
  const Time* clock = routine_detail::gClock;
  routine_detail::gClock = &owner.world().time();
  ++depth_;
  Step(records_.size() - 1);
  --depth_;
  routine_detail::gClock = clock;
  return RoutineId{r.id};
}

bool RoutineScheduler::Running(const Record& r) { return Leaf(r.root).promise().wait == WaitKind::Running; }

void RoutineScheduler::Step(size_t index) {
  const int64_t now = routine_detail::FrameNow();
  Routine::CoHandle leaf = Leaf(records_[index].root);
  leaf.promise().wait = WaitKind::Running;
  leaf.promise().frame = now;
  leaf.resume();
  // Finished sub-routines hand control back to their callers at once.
  for (;;) {
    // (The list may have grown while the routine ran.) A finished root is left to AfterResume.
    if (records_[index].stopped || !leaf.done()) break;
    Routine::CoHandle parent = leaf.promise().parent;
    if (!parent) break;
    leaf.destroy();
    parent.promise().child = {};
    parent.promise().wait = WaitKind::Running;
    parent.promise().frame = now;
    leaf = parent;
    leaf.resume();
    leaf = Leaf(leaf);
    // A caller that awaited a new sub-routine now waits on it; a finished one loops.
    if (!leaf.done()) break;
  }
  AfterResume(index);
}

void RoutineScheduler::NoteWait(const Record& r) {
  if (r.root && Leaf(r.root).promise().wait == WaitKind::EndOfFrame) ++endOfFrameWaiters_;
}

void RoutineScheduler::Stop(RoutineId id) {
  for (size_t i = 0; i < records_.size(); ++i) {
    Record& r = records_[i];
    if (r.id != id.value || !r.root) continue;
    r.stopped = true;
    // A routine cannot be destroyed while it is running (even under another routine it started);
    // it is destroyed when it suspends.
    if (!Running(r)) Destroy(r);
    return;
  }
}

void RoutineScheduler::StopAll(Component& owner) {
  if (owner.routineCount_ == 0) return;
  for (auto& r : records_) {
    if (r.owner != &owner || !r.root) continue;
    r.stopped = true;
    if (!Running(r)) Destroy(r);
  }
}

bool RoutineScheduler::Ready(const Routine::promise_type& p, const Time& time) {
  if (p.frame >= time.frameCount) return false;
  switch (p.wait) {
    case WaitKind::None:
    case WaitKind::NextFrame:
      return true;
    case WaitKind::Seconds:
      return time.time >= p.until;
    case WaitKind::RealSeconds:
      return time.realtimeSinceStartup >= p.until;
    case WaitKind::Until:
      return p.test && p.test(p.testState);
    default:
      return false;  // running, at the end of the frame, or on a sub-routine
  }
}

void RoutineScheduler::Resume(const Time& time, bool endOfFrame) {
  if (endOfFrame) {
    if (endOfFrameWaiters_ > 0) ResumeEndOfFrame();
    Compact();
    return;
  }
  ++depth_;
  // Routines started during this pass are not visited by it.
  const size_t n = records_.size();
  const int64_t now = time.frameCount;
  for (size_t i = 0; i < n; ++i) {
    Routine::CoHandle root = records_[i].root;  // resumed: the browser's library has no const resume
    if (!root) continue;
    Routine::promise_type& p = root.promise();
    // The commonest wait of all, a frame, is told inline. A routine on the stack now (stopped under
    // a routine it started, say) reads Running and is not resumed.
    if (p.wait == WaitKind::NextFrame ? p.frame >= now : !Ready(p, time)) {
      if (p.wait == WaitKind::Child && Ready(Leaf(root).promise(), time)) Step(i);
      continue;
    }
    p.wait = WaitKind::Running;
    p.frame = now;
    root.resume();
    // Only an end, a stop, an end-of-frame wait or a sub-routine needs more; all of them either
    // leave a kind from EndOfFrame on or stop the record.
    if (p.wait >= WaitKind::EndOfFrame || records_[i].stopped) AfterResume(i);
  }
  --depth_;
  Compact();
}

void RoutineScheduler::AfterResume(size_t index) {
  Record& r = records_[index];  // the list may have grown while it ran
  if (r.stopped || r.root.done()) {
    Destroy(r);
  } else {
    // (A sub-routine it began awaiting ran at once; nothing more to do this pass.)
    NoteWait(r);
  }
}

void RoutineScheduler::ResumeEndOfFrame() {
  // Counted again as they wait anew.
  endOfFrameWaiters_ = 0;
  ++depth_;
  const size_t n = records_.size();
  for (size_t i = 0; i < n; ++i) {
    const Routine::CoHandle root = records_[i].root;
    if (root && Leaf(root).promise().wait == WaitKind::EndOfFrame) Step(i);
  }
  --depth_;
}

void RoutineScheduler::Compact() {
  if (!dirty_ || depth_ != 0) return;
  size_t out = 0;
  for (size_t i = 0; i < records_.size(); ++i)
    if (records_[i].root) records_[out++] = records_[i];
  records_.resize(out);
  dirty_ = false;
}

}  // namespace engine
