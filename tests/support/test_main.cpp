// Test entry point: quiet stderr logging so failures stay readable; tests capture the log instead.
#include <gtest/gtest.h>

#include "engine/core/log.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  engine::Log::SetStderr(false);
  return RUN_ALL_TESTS();
}
