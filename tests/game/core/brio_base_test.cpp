// The scene components' event base: what it remembers, when it drops, and re-enabling.
#include "game/core/brio_base.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/core/events.h"

namespace game {
namespace {

// Checks a component base that records its subscriptions so it can withdraw them from the static
// hub. The fixture puts a subscriber on a world object, where enabling it subscribes three
// handlers; the tests then disable, destroy, re-enable or unsubscribe it. They compare two views
// after such steps: the component's own record list and the handler counts on the hub, which can
// differ. Handlers write text into a vector owned by the fixture, so a raise is judged by what it
// left there. Since the hub outlives a test, it is reset before and after.
struct Subscriber : BrioBase {
  std::vector<std::string>* calls = nullptr;
  int disables = 0;
  bool subscribeOnEnable = true;
  void OnEnable() override {
    if (!subscribeOnEnable) return;
    AddEvent(EventName::RoundReset, IntAction::Of<&Subscriber::Reset>(this));
    AddEvent(EventName::RoundBegin, IntAction::Of<&Subscriber::Begin>(this));
    AddEvent(EventName::PlayerHit, IntAction::Of<&Subscriber::Hit>(this));
  }
  void OnDisable() override {
    // The base call is what drops the subscriptions; an override that left it out would keep its
    // handlers on the hub while disabled.
    BrioBase::OnDisable();
    ++disables;
  }
  void Reset(int v) { Note("Reset", v); }
  void Begin(int v) { Note("Begin", v); }
  void Hit(int v) { Note("Hit", v); }
  void Note(const char* what, int v) {
    // Adding the component already enables and subscribes it, before Make can set calls, so a
    // handler has to cope with a null pointer here.
    if (calls) calls->push_back(std::string(what) + ":" + std::to_string(v));
  }
};

class BrioBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { Events::Reset(); }
  void TearDown() override { Events::Reset(); }
  Subscriber& Make() {
    auto& s = world.CreateObject("s").AddComponent<Subscriber>();
    s.calls = &calls;
    return s;
  }
  // Counts handlers on the hub itself, not the component's records, and just for the three events
  // that OnEnable subscribes to. A handler on RoundEnd, for example, does not show up in this sum.
  static int HubCount() { return Events::RoundReset.Count() + Events::RoundBegin.Count() + Events::PlayerHit.Count(); }
  void RaiseAll() {
    Events::RoundReset(1);
    Events::RoundBegin(2);
    Events::PlayerHit(3);
  }
  // Empties the vector while returning it, so the next expectation sees just the calls made since
  // this one.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }

  engine::World world;
  std::vector<std::string> calls;
};

TEST_F(BrioBaseTest, DisablingDropsEverySubscriptionAndDestroyingDropsNothingMore) {
  Subscriber& s = Make();
  EXPECT_EQ(s.EventList().size(), 3u);
  RaiseAll();
  EXPECT_EQ(Take(), (std::vector<std::string>{"Reset:1", "Begin:2", "Hit:3"}));
  s.SetEnabled(false);
  EXPECT_EQ(HubCount(), 0);
  EXPECT_TRUE(s.EventList().empty());
  EXPECT_TRUE(s.SafeToGo());
  RaiseAll();
  EXPECT_TRUE(Take().empty());
  // Destroying runs the disable handling again; nothing is left to drop and nothing complains.
  engine::LogCapture log;
  // Destroy only marks the object; the Frame call after it carries the destruction out. From then
  // on s must not be used, which is why the checks below look at the hub and the log.
  world.Destroy(s.gameObject());
  world.Frame(1.0f / 60);
  EXPECT_EQ(HubCount(), 0);
  EXPECT_TRUE(log.lines.empty());
}

// Here the component goes from enabled straight to destroyed, so the disable handling has to run
// as part of the destruction. The count of its runs is read from inside that destruction, since s
// is no longer usable after the frame.
TEST_F(BrioBaseTest, DestroyingAnEnabledComponentDropsItsSubscriptions) {
  Subscriber& s = Make();
  // Starts at -1 so that a spy whose OnDestroy did not run is told apart from a subscriber that
  // was not disabled, which would give 0.
  int disables = -1;
  struct Spy : BrioBase {
    int* out = nullptr;
    Subscriber* watched = nullptr;
    void OnDestroy() override {
      BrioBase::OnDestroy();
      *out = watched->disables;
    }
  };
  // The spy is added after the subscriber on the same object, and the count it is expected to see
  // includes the subscriber's own destroy handling. Placing it first could change the number.
  auto& spy = s.gameObject().AddComponent<Spy>();
  spy.out = &disables;
  spy.watched = &s;
  world.Destroy(s.gameObject());
  world.Frame(1.0f / 60);
  // The engine's disable, then the destroy's second run of the disable handling.
  EXPECT_EQ(disables, 2);
  EXPECT_EQ(HubCount(), 0);
}

// The record list and the hub part ways here. A null handler changes neither; a keyboard name has
// no event behind it, so it adds a fourth record while the hub stays at three. Disabling must
// still clear that fourth record.
TEST_F(BrioBaseTest, ANullHandlerLeavesNoRecordAndKeyboardNamesAreRememberedOnly) {
  Subscriber& s = Make();
  s.AddEvent(EventName::RoundEnd, IntAction{});
  EXPECT_EQ(s.EventList().size(), 3u);
  s.AddEvent(EventName::KeyUpEventR, IntAction::Of<&Subscriber::Hit>(&s));
  EXPECT_EQ(s.EventList().size(), 4u);
  EXPECT_EQ(HubCount(), 3);
  s.SetEnabled(false);
  EXPECT_TRUE(s.EventList().empty());
}

// The second Reset makes four records and two hub handlers. One RemoveEvent takes a single record,
// 4 to 3, but the hub drops both matching handlers, so one Reset record is left with nothing
// behind it.
TEST_F(BrioBaseTest, RemovingAPairSubscribedTwiceForgetsOneRecordButDropsBoth) {
  Subscriber& s = Make();
  s.AddEvent(EventName::RoundReset, IntAction::Of<&Subscriber::Reset>(&s));
  Events::RoundReset(5);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Reset:5", "Reset:5"}));
  s.RemoveEvent(EventName::RoundReset, IntAction::Of<&Subscriber::Reset>(&s));
  EXPECT_EQ(s.EventList().size(), 3u);
  EXPECT_EQ(Events::RoundReset.Count(), 0);
  // The same pair under another name is another record.
  s.RemoveEvent(EventName::RoundBegin, IntAction::Of<&Subscriber::Reset>(&s));
  EXPECT_EQ(s.EventList().size(), 3u);
  EXPECT_EQ(Events::RoundBegin.Count(), 1);
}

// Three rounds expose a leak in either direction: a subscription surviving the disable would make
// the first count non-zero, and a doubled one would push the second above three.
TEST_F(BrioBaseTest, ReEnabledComponentsHoldTheirSubscriptionsOnceAndNoneWhileDisabled) {
  Subscriber& s = Make();
  for (int round = 0; round < 3; ++round) {
    s.SetEnabled(false);
    EXPECT_EQ(HubCount(), 0) << round;
    s.SetEnabled(true);
    EXPECT_EQ(HubCount(), 3) << round;
    EXPECT_EQ(s.EventList().size(), 3u);
  }
  RaiseAll();
  EXPECT_EQ(Take().size(), 3u);
  // Deactivating the object is a disable too.
  s.gameObject().SetActive(false);
  EXPECT_EQ(HubCount(), 0);
}

// First withdraws both handlers while RoundEnd is being raised. Second is still called, because
// the raise works on the list as it was when it began and the component is still alive. The next
// raise reaches neither, so two raises leave just two entries.
TEST_F(BrioBaseTest, AHandlerMayDropAllOfItsOwnComponentsSubscriptionsMidRaise) {
  struct SelfDropper : BrioBase {
    std::vector<std::string>* calls = nullptr;
    void OnEnable() override {
      AddEvent(EventName::RoundEnd, IntAction::Of<&SelfDropper::First>(this));
      AddEvent(EventName::RoundEnd, IntAction::Of<&SelfDropper::Second>(this));
    }
    void First(int) {
      calls->push_back("first");
      RemoveAllEvents();
    }
    void Second(int) { calls->push_back("second"); }
  };
  auto& d = world.CreateObject("d").AddComponent<SelfDropper>();
  d.calls = &calls;
  Events::RoundEnd(0);
  Events::RoundEnd(0);
  EXPECT_EQ(Take(), (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(d.EventList().empty());
}

// The printed lines follow subscription order, so index 0 is Reset and index 2 is Hit. With the
// records gone, printing writes no line at all, not even a heading.
TEST_F(BrioBaseTest, PrintsOneLinePerRecordInOrder) {
  Subscriber& s = Make();
  engine::LogCapture log;
  s.PrintAllRegisteredEvents();
  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_NE(log.lines[0].find("Event name: RoundReset, action: Reset"), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[2].find("Event name: PlayerHit, action: Hit"), std::string::npos) << log.lines[2];
  s.RemoveAllEvents();
  log.lines.clear();
  s.PrintAllRegisteredEvents();
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace game
