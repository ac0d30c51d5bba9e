// The lists expanded from game/core/event_table.inc agree with each other: every event is in
// Events::All() exactly once (so Reset clears it), every named one is found by its value and its
// name, and the unnamed ones are found by neither.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/core/events.h"

namespace game {
namespace {

TEST(EventTable, AllHoldsEveryEventOnceAndTheLookupsAgreeWithIt) {
  std::set<const IntEvent*> seen;
  std::set<std::string> names;
  int named = 0, unnamed = 0;
  for (IntEvent* e : Events::All()) {
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(seen.insert(e).second) << e->Name();
    EXPECT_TRUE(names.insert(e->Name()).second) << e->Name();
    EventName parsed{};
    if (e->Id() < 0) {
      ++unnamed;
      EXPECT_FALSE(ParseEventName(e->Name(), parsed)) << e->Name();
      continue;
    }
    ++named;
    EXPECT_EQ(Events::Find(EventName(e->Id())), e) << e->Name();
    ASSERT_TRUE(ParseEventName(e->Name(), parsed)) << e->Name();
    EXPECT_EQ(int32_t(parsed), e->Id());
  }
  EXPECT_EQ(named, 66);
  EXPECT_EQ(unnamed, 4);
  // The members are the table's, in its order: the first, an unnamed one among them, the last.
  EXPECT_EQ(Events::All().front(), &Events::TouchBegin);
  EXPECT_EQ(Events::All()[7], &Events::PowerBarStopped);
  EXPECT_EQ(Events::All().back(), &Events::FinishHim);
}

}  // namespace
}  // namespace game
