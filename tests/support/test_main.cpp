// Test entry point: quiet stderr logging so failures stay readable; tests capture the log instead.
// Also counts allocations for the tests that keep a frame free of them (alloc_counter.h).
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "engine/core/log.h"
#include "support/alloc_counter.h"

namespace {
thread_local std::size_t allocations = 0;
}

std::size_t testsupport::AllocationCount() { return allocations; }

// The other forms of new in libstdc++ (array, nothrow) come through this one.
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  engine::Log::SetStderr(false);
  return RUN_ALL_TESTS();
}
