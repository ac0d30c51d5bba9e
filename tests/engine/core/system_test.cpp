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
  void Attach(World& w) override {
    gCalls.push_back(std::string("late.attach ") + (&w == World::CurrentOrNull() ? "current" : "other"));
  }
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

// Made during a phase by another system (an animation event that starts the first tween).
struct MadeBefore : System {
  int Order() const override { return -5; }
  void Animate(World&, float) override { gCalls.push_back("before.animate"); }
};
struct MadeAfter : System {
  int Order() const override { return 5; }
  void Animate(World&, float) override { gCalls.push_back("after.animate"); }
};
struct Maker : System {
  void Animate(World& w, float) override {
    gCalls.push_back("maker.animate");
    w.GetSystem<MadeBefore>();
    w.GetSystem<MadeAfter>();
    for (int i = 0; i < 8; ++i) w.GetSystem<Late>();  // enough to make the list grow
  }
};

TEST(Systems, ASystemMadeDuringAPhaseJoinsItSafely) {
  World world;
  world.GetSystem<Maker>();
  gCalls.clear();
  world.Frame(1.0f / 60);
  // This phase goes on after the maker: the one made after it runs now, the one before it next time.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"maker.animate", "late.attach current", "after.animate", "late.end"}));
  gCalls.clear();
  world.Frame(1.0f / 60);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"before.animate", "maker.animate", "after.animate", "late.end"}));
}

}  // namespace
}  // namespace engine
