// Counts heap allocations on the calling thread (test_main.cpp replaces operator new), so a test can
// hold a steady-state path to none.
#pragma once

#include <cstddef>

namespace testsupport {

// operator new calls made by this thread so far.
std::size_t AllocationCount();

}  // namespace testsupport
