// Engine systems: created once on first use, told their world before any phase, run by Order().
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace engine {
namespace {

std::vector<std::string> gCalls;

struct Late : System {
  int Order() const override { return 10; }
  void Attach(World& w) override { gCalls.push_back(std::string("late.attach ") + (&w == World::CurrentOrNull() ? "current" : "other")); }
  void EndOfFrame(World&) override { gCalls.push_back("late.end"); }
};
struct Early : System {
  int Order() const override { return -10; }
  void Attach(World&) override { gCalls.push_back("early.attach"); }
  void EndOfFrame(World&) override { gCalls.push_back("early.end"); }
};

TEST(Systems, AttachOnceThenRunInOrderWithinAPhase) {
  gCalls.clear();
  World world;
  Late& late = world.GetSystem<Late>();
  EXPECT_EQ(&world.GetSystem<Late>(), &late);
  world.GetSystem<Early>();
  world.Frame(1.0f / 60);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"late.attach current", "early.attach", "early.end", "late.end"}));
}

}  // namespace
}  // namespace engine
