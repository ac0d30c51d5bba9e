// Counts heap allocations made by this benchmark program: a replacement global operator new.
// Include in exactly one source file per benchmark executable.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long long> gAllocations{0};
inline long long Allocations() { return gAllocations.load(std::memory_order_relaxed); }
}  // namespace bench

void* operator new(std::size_t size) {
  bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace bench {
// The heap allocations of one timed loop: made just before the loop, read with PerOp right after
// it and before any counter is written (the state's counter map allocates as it grows).
class LoopAllocations {
 public:
  LoopAllocations() : before_(Allocations()) {}
  double PerOp(long long ops) const { return double(Allocations() - before_) / double(ops > 0 ? ops : 1); }

 private:
  long long before_;
};
}  // namespace bench
