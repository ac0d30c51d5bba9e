// The hub: order of handlers, matching by (subscriber, operation), the snapshot rule of a raise,
// destroyed subscribers, names without events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/core/events.h"

namespace game {
namespace {

using Calls = std::vector<std::string>;

// A subscriber that writes "<who>.<operation>:<value>" for every call and can run a hook inside one.
struct Listener {
  std::string who;
  Calls* calls = nullptr;
  // Optional; lets a test change the hub, raise again or load a scene from inside a handler.
  std::function<void()> hook;
  void A(int v) {
    // Written before the hook runs, so whatever the hook triggers appears after this entry. The
    // nested-raise test relies on that order.
    calls->push_back(who + ".A:" + std::to_string(v));
    if (hook) hook();
  }
  void B(int v) { calls->push_back(who + ".B:" + std::to_string(v)); }
  // Builds a new action on each call; the hub still treats them as the same handler because it
  // compares subscriber and operation. The action refers to this listener by address, so a
  // listener must stay where it is once subscribed.
  IntAction ActA() { return IntAction::Of<&Listener::A>(this); }
  IntAction ActB() { return IntAction::Of<&Listener::B>(this); }
};

// Derives from the engine's component so that the world can destroy it, and has no unsubscribing
// code of its own. Skipping it after destruction is thus left to the hub.
struct ListeningComponent : engine::Component {
  Calls* calls = nullptr;
  void Hear(int v) { calls->push_back("component:" + std::to_string(v)); }
};

class EventHub : public ::testing::Test {
 protected:
  // The events are static and shared by the tests, so handlers left by one test would otherwise be
  // called in the next.
  void SetUp() override { Events::Reset(); }
  void TearDown() override { Events::Reset(); }
  Listener Make(std::string who) { return Listener{std::move(who), &calls, {}}; }
  // Returns what was recorded and leaves the vector empty, so each comparison covers just the
  // raises since the last one.
  Calls Take() { return std::exchange(calls, {}); }
  Calls calls;
};

// y subscribes before x although x is declared first, so the expected order can come from
// subscription alone. The argument arrives unchanged, negative values included, and a raise on one
// event does not reach handlers of another.
TEST_F(EventHub, RaisesInSubscriptionOrderWithTheArgument) {
  Listener x = Make("x"), y = Make("y");
  Events::AddEvent(EventName::PlayerHit, y.ActB());
  Events::AddEvent(EventName::PlayerHit, x.ActA());
  Events::AddEvent(EventName::OpponentHit, x.ActB());
  Events::PlayerHit(2);
  EXPECT_EQ(Take(), (Calls{"y.B:2", "x.A:2"}));
  Events::OpponentHit(-7);
  EXPECT_EQ(Take(), (Calls{"x.B:-7"}));
  Events::RoundEnd(0);  // nobody listens
  EXPECT_TRUE(Take().empty());
}

// The three handlers share either a subscriber or an operation with one another. Removing (x, A)
// must leave both (x, B) and (y, A), which fails if just half of the pair is compared.
TEST_F(EventHub, MatchesBySubscriberAndOperation) {
  Listener x = Make("x"), y = Make("y");
  Events::AddEvent(EventName::RoundReset, x.ActA());
  Events::AddEvent(EventName::RoundReset, x.ActB());
  Events::AddEvent(EventName::RoundReset, y.ActA());
  // A handler made afresh for the same pair matches; other operations and other subscribers do not.
  Events::RemoveEvent(EventName::RoundReset, IntAction::Of<&Listener::A>(&x));
  Events::RoundReset(1);
  EXPECT_EQ(Take(), (Calls{"x.B:1", "y.A:1"}));
  // Removing a pair that is not there, or from another event, does nothing.
  Events::RemoveEvent(EventName::RoundReset, x.ActA());
  Events::RemoveEvent(EventName::RoundBegin, y.ActA());
  Events::RoundReset(2);
  EXPECT_EQ(Take(), (Calls{"x.B:2", "y.A:2"}));
}

// Adding does not look for duplicates, while removing takes out each match. Adds and removes
// therefore do not pair up: two adds and one remove leave zero handlers, not one.
TEST_F(EventHub, TheSamePairTwiceRunsTwiceAndOneRemoveDropsBoth) {
  Listener x = Make("x");
  Events::AddEvent(EventName::RoundReset, x.ActA());
  Events::AddEvent(EventName::RoundReset, x.ActA());
  Events::RoundReset(3);
  EXPECT_EQ(Take(), (Calls{"x.A:3", "x.A:3"}));
  Events::RemoveEvent(EventName::RoundReset, x.ActA());
  Events::RoundReset(4);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(Events::RoundReset.Count(), 0);
}

TEST_F(EventHub, NamesWithoutAnEventAreIgnored) {
  Listener x = Make("x");
  // Covers keyboard names, a gap inside the range (3), the first value past the end (72), a
  // negative one and one far beyond. None may index outside the table of events.
  for (EventName n : {EventName::KeyUpEventR, EventName::KeyEventA, EventName::KeyUpEvent6, EventName(3), EventName(72),
                      EventName(-1), EventName(1000)}) {
    EXPECT_EQ(Events::Find(n), nullptr) << ToString(n);
    Events::AddEvent(n, x.ActA());
    Events::RemoveEvent(n, x.ActA());
    // Ends on an add after the remove, so a handler that had been kept somewhere would still be
    // there for the scan below.
    Events::AddEvent(n, x.ActA());
  }
  // Nothing anywhere holds the handler.
  for (int v = 0; v < 72; ++v) {
    if (IntEvent* e = Events::Find(EventName(v))) {
      EXPECT_FALSE(e->Contains(x.ActA())) << v;
    }
  }
  // A null handler is ignored too.
  Events::AddEvent(EventName::RoundReset, IntAction{});
  EXPECT_EQ(Events::RoundReset.Count(), 0);
}

// Values 0 to 71 hold 72 numbers, and the six gaps leave 66 events. The loop runs on to 99 to show
// that nothing follows 71. For each event the id, the printed name and the parsed name must lead
// back to the same value.
TEST_F(EventHub, EveryNamedValueHasItsEventAndTheGapsHaveNone) {
  const std::vector<int> gaps = {3, 4, 7, 13, 14, 15};
  int named = 0;
  for (int v = 0; v < 100; ++v) {
    IntEvent* e = Events::Find(EventName(v));
    const bool gap = v >= 72 || std::find(gaps.begin(), gaps.end(), v) != gaps.end();
    EXPECT_EQ(e == nullptr, gap) << v;
    if (!e) continue;
    ++named;
    EXPECT_EQ(e->Id(), v);
    EXPECT_EQ(e->Name(), ToString(EventName(v)));
    EventName parsed{};
    EXPECT_TRUE(ParseEventName(e->Name(), parsed));
    EXPECT_EQ(parsed, EventName(v));
  }
  EXPECT_EQ(named, 66);
  EXPECT_EQ(ToString(EventName::KeyUpEvent6), "KeyUpEvent6");
  // A value without a name prints as its number, so messages about gaps stay readable.
  EXPECT_EQ(ToString(EventName(14)), "14");
  // The power-bar events have no EventName value, so their id is -1 and Find cannot reach them by
  // name. They still carry a text name.
  EXPECT_EQ(Events::PowerBarShown.Id(), -1);
  EXPECT_EQ(std::string(Events::HitPowerSuccessRateDecided.Name()), "HitPowerSuccessRateDecided");
}

TEST_F(EventHub, AHandlerThatDropsItselfIsFollowedByTheRestAndGoneNextRaise) {
  Listener x = Make("x"), y = Make("y"), z = Make("z");
  // Captures by reference and makes a fresh action when it runs; the remove still matches, since
  // the pair is the same.
  x.hook = [&] { Events::RemoveEvent(EventName::PlayerWin, x.ActA()); };
  Events::AddEvent(EventName::PlayerWin, x.ActA());
  Events::AddEvent(EventName::PlayerWin, y.ActA());
  Events::AddEvent(EventName::PlayerWin, z.ActB());
  // Taken after the three adds, so the differences below count copies caused by the raise and not
  // by the setup.
  const uint64_t copies = Events::PlayerWin.ListCopies();
  Events::PlayerWin(5);
  EXPECT_EQ(Take(), (Calls{"x.A:5", "y.A:5", "z.B:5"}));
  // The list was in use by the running raise, so the removal had to work on a copy. That one copy
  // lets y and z still be called with 5 although x has gone.
  EXPECT_EQ(Events::PlayerWin.ListCopies(), copies + 1);
  Events::PlayerWin(6);
  EXPECT_EQ(Take(), (Calls{"y.A:6", "z.B:6"}));
  EXPECT_EQ(Events::PlayerWin.ListCopies(), copies + 1);  // a raise without changes copies nothing
}

// One removal and two adds inside a single raise cost one copy together: the first change
// separates the list from the running raise, and the later ones reuse the new list. The raise of 0
// calls x and y as before; the raise of 1 calls x and the two late handlers, and y no more.
TEST_F(EventHub, ChangesDuringARaiseTakeEffectFromTheNextRaiseAndCopyOnce) {
  Listener x = Make("x"), y = Make("y"), late = Make("late");
  // x drops y (who is still to come in this raise) and adds two handlers; this raise is unchanged.
  x.hook = [&] {
    Events::RemoveEvent(EventName::RoundBegin, y.ActA());
    Events::AddEvent(EventName::RoundBegin, late.ActA());
    Events::AddEvent(EventName::RoundBegin, late.ActB());
    x.hook = nullptr;
  };
  Events::AddEvent(EventName::RoundBegin, x.ActA());
  Events::AddEvent(EventName::RoundBegin, y.ActA());
  const uint64_t copies = Events::RoundBegin.ListCopies();
  Events::RoundBegin(0);
  EXPECT_EQ(Take(), (Calls{"x.A:0", "y.A:0"}));
  EXPECT_EQ(Events::RoundBegin.ListCopies(), copies + 1);
  Events::RoundBegin(1);
  EXPECT_EQ(Take(), (Calls{"x.A:1", "late.A:1", "late.B:1"}));
}

// Trace of the first raise: outer.A:1 raises RoundEnd (inner.B:9), adds again.B and raises
// PlayerWin with 8. That inner raise calls outer.A:8, which raises RoundEnd once more, then
// inner.A:8 and again.B:8. Then the first raise resumes with inner.A:1 and ends without again.B,
// which was added after it began.
TEST_F(EventHub, HandlersMayRaiseEventsWhichRunToCompletionInside) {
  Listener outer = Make("outer"), inner = Make("inner"), again = Make("again");
  // Limits the nesting: outer's hook runs for the nested raise too, and without the counter it
  // would raise PlayerWin without end. It is not set back, so the later raise with 2 does not
  // nest.
  int depth = 0;
  outer.hook = [&] {
    Events::RoundEnd(9);
    // Re-entering the same event: the nested raise begins after the change, so it sees the new handler;
    // the outer raise does not.
    if (depth++ == 0) {
      Events::AddEvent(EventName::PlayerWin, again.ActB());
      Events::PlayerWin(8);
    }
  };
  Events::AddEvent(EventName::PlayerWin, outer.ActA());
  Events::AddEvent(EventName::RoundEnd, inner.ActB());
  Events::AddEvent(EventName::PlayerWin, inner.ActA());
  Events::PlayerWin(1);
  EXPECT_EQ(Take(), (Calls{"outer.A:1", "inner.B:9", "outer.A:8", "inner.B:9", "inner.A:8", "again.B:8", "inner.A:1"}));
  Events::PlayerWin(2);
  EXPECT_EQ(Take(), (Calls{"outer.A:2", "inner.B:9", "inner.A:2", "again.B:2"}));
}

// A component marked for destruction is still called until the frame ends, so the first raise
// reaches both. After the frame the raise of 2 reaches just the survivor, and the count of 1 shows
// that the dead entry has left the list instead of being skipped for good.
TEST_F(EventHub, DestroyedSubscribersAreSkippedAndPruned) {
  engine::World world;
  auto& keep = world.CreateObject("keep").AddComponent<ListeningComponent>();
  engine::GameObject& doomed = world.CreateObject("doomed");
  auto& gone = doomed.AddComponent<ListeningComponent>();
  keep.calls = gone.calls = &calls;
  Events::AddEvent(EventName::SceneChanged, IntAction::Of<&ListeningComponent::Hear>(&gone));
  Events::AddEvent(EventName::SceneChanged, IntAction::Of<&ListeningComponent::Hear>(&keep));
  world.Destroy(doomed);
  Events::SceneChanged(1);  // destruction is deferred to the end of the frame
  EXPECT_EQ(Take(), (Calls{"component:1", "component:1"}));
  world.Frame(1.0f / 60);
  Events::SceneChanged(2);
  EXPECT_EQ(Take(), (Calls{"component:2"}));
  EXPECT_EQ(Events::SceneChanged.Count(), 1);
}

// Differs from unsubscribing during a raise, where the removed handler is still called that once.
// A subscriber that has been destroyed must be passed over at once, even though the running raise
// still has it in its list.
TEST_F(EventHub, ASubscriberDestroyedInsideTheRaiseIsNotCalledAfterwards) {
  engine::World world(engine::WorldOptions{BRIO_TEST_DATA "/framework"});
  Listener loader = Make("loader");
  auto& later = world.CreateObject("later").AddComponent<ListeningComponent>();
  later.calls = &calls;
  // Loading a scene at once unloads the current one, and with it the later subscriber.
  loader.hook = [&] { ASSERT_TRUE(world.LoadSceneNow("Empty")); };
  Events::AddEvent(EventName::SceneChanged, loader.ActA());
  Events::AddEvent(EventName::SceneChanged, IntAction::Of<&ListeningComponent::Hear>(&later));
  Events::SceneChanged(0);
  EXPECT_EQ(Take(), (Calls{"loader.A:0"}));
}

// The observer is set once for the whole hub, not per event. It sees PowerBarShown, which has no
// handler here, and it writes its entry ahead of x.B, so it is told before the handlers run.
TEST_F(EventHub, TheObserverSeesEveryRaiseBeforeItsHandlers) {
  struct Seen {
    Calls* calls;
  } seen{&calls};
  // The observer is a plain function pointer with a context pointer, so the lambda cannot capture;
  // the vector reaches it through seen.
  IntEvent::SetObserver(
      [](void* ctx, const IntEvent& e, int32_t v) {
        static_cast<Seen*>(ctx)->calls->push_back(std::string("seen ") + e.Name() + ":" + std::to_string(v));
      },
      &seen);
  Listener x = Make("x");
  Events::AddEvent(EventName::TouchEnd, x.ActB());
  Events::TouchEnd(3);
  Events::PowerBarShown(0);
  // Must come before seen goes out of scope, because the observer is static state and would keep a
  // pointer to a dead local. The raise of 4 then leaves just x.B:4, which shows that it is gone.
  IntEvent::SetObserver(nullptr, nullptr);
  Events::TouchEnd(4);
  EXPECT_EQ(Take(), (Calls{"seen TouchEnd:3", "x.B:3", "seen PowerBarShown:0", "x.B:4"}));
}

TEST_F(EventHub, HandlersKnowTheirOperationName) {
  Listener x = Make("x");
  EXPECT_EQ(x.ActA().OperationName(), "A");
  // The cast gives the null pointer its type. An action made from a null subscriber counts as a
  // null handler and has an empty operation name.
  EXPECT_EQ(IntAction::Of<&ListeningComponent::Hear>(static_cast<ListeningComponent*>(nullptr)).OperationName(), "");
  ListeningComponent c;
  EXPECT_EQ(IntAction::Of<&ListeningComponent::Hear>(&c).OperationName(), "Hear");
}

// The hub's events against the game's own table of them, written out here by hand: each name's
// value (the values are stored in scene files, so none may move), the keyboard names with no event
// behind them, and the order in which the events are created (the four power-bar events without a
// name among them).
TEST_F(EventHub, TheEventsHaveTheirFixedValuesAndAreCreatedInTheirOrder) {
  // The 66 pairs cover 0 to 71 without the gaps 3, 4, 7 and 13 to 15. A new event needs a row with
  // an unused number; renumbering an existing row would change what stored scenes refer to.
  const std::pair<EventName, int> values[] = {
      {EventName::TouchBegin, 0},
      {EventName::TouchHold, 1},
      {EventName::TouchEnd, 2},
      {EventName::PlayerHit, 5},
      {EventName::OpponentHit, 6},
      {EventName::PlayerWin, 8},
      {EventName::OpponentWin, 9},
      {EventName::PlayerLost, 10},
      {EventName::OpponentLost, 11},
      {EventName::RoundReset, 12},
      {EventName::CoinEarned, 16},
      {EventName::CoinSpent, 17},
      {EventName::PlayerPowerUpgraded, 18},
      {EventName::PlayerHealthUpgraded, 19},
      {EventName::AttributesSet, 20},
      {EventName::PlayerReady, 21},
      {EventName::OpponentReady, 22},
      {EventName::PlayerWaitingForNextHit, 23},
      {EventName::PowerBoostUse, 24},
      {EventName::GuardUse, 25},
      {EventName::RoundEnd, 26},
      {EventName::RoundRestart, 27},
      {EventName::ComboMoveSelected, 28},
      {EventName::SettingsOpened, 29},
      {EventName::SettingsClosed, 30},
      {EventName::ShopOpened, 31},
      {EventName::ShopClosed, 32},
      {EventName::OpponentFighterSet, 33},
      {EventName::PlayerFighterSet, 34},
      {EventName::SceneChanged, 35},
      {EventName::PlayerResurrected, 36},
      {EventName::PlayerResurrectionCompleted, 37},
      {EventName::MusicSlowDown, 38},
      {EventName::MusicNormalized, 39},
      {EventName::UnlockScreenShown, 40},
      {EventName::UnlockScreenHidden, 41},
      {EventName::OpponentPowerUpgraded, 42},
      {EventName::OpponentHealthUpgraded, 43},
      {EventName::CharacterEquip, 44},
      {EventName::RewardedAdSucceeed, 45},
      {EventName::PlayerHitMoment, 46},
      {EventName::OpponentHitMoment, 47},
      {EventName::PlayerInjureBegin, 48},
      {EventName::OpponentInjureBegin, 49},
      {EventName::PlayerInjureEnd, 50},
      {EventName::OpponentInjureEnd, 51},
      {EventName::PlayerInputDecided, 52},
      {EventName::PlayerComboEnd, 53},
      {EventName::OpponentComboEnd, 54},
      {EventName::PlayerComboInterrupted, 55},
      {EventName::OpponentComboInterrupted, 56},
      {EventName::PlayerTired, 57},
      {EventName::OpponentTired, 58},
      {EventName::PlayerTiredAlert, 59},
      {EventName::OpponentInputDecided, 60},
      {EventName::RoundBegin, 61},
      {EventName::PlayerComboBegin, 62},
      {EventName::OpponentComboBegin, 63},
      {EventName::OpponentTiredAlert, 64},
      {EventName::TimeLineEnded, 65},
      {EventName::TimeLineBegin, 66},
      {EventName::PowerBoostEnd, 67},
      {EventName::PlayerGuardAnimBegin, 68},
      {EventName::PlayerGuardAnimEnd, 69},
      {EventName::HealUp, 70},
      {EventName::FinishHim, 71},
  };
  for (const auto& [name, value] : values) {
    SCOPED_TRACE(ToString(name));
    EXPECT_EQ(int32_t(name), value);
    const IntEvent* e = Events::Find(name);
    // ASSERT, because the next line dereferences e; a missing event ends the test here.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Id(), value);
  }
  // The 26 keyboard names fill 100 to 125 without a gap, well clear of the event values. They are
  // valid names that Find answers with null, so subscribing to one has no effect on the hub.
  const std::pair<EventName, int> keys[] = {
      {EventName::KeyEventA, 100},   {EventName::KeyEventS, 101},   {EventName::KeyEventD, 102},
      {EventName::KeyUpEventF, 103}, {EventName::KeyUpEventG, 104}, {EventName::KeyUpEventH, 105},
      {EventName::KeyUpEventJ, 106}, {EventName::KeyEventQ, 107},   {EventName::KeyEventW, 108},
      {EventName::KeyEventE, 109},   {EventName::KeyUpEventR, 110}, {EventName::KeyUpEventT, 111},
      {EventName::KeyUpEventY, 112}, {EventName::KeyUpEventU, 113}, {EventName::KeyEventZ, 114},
      {EventName::KeyEventX, 115},   {EventName::KeyUpEventC, 116}, {EventName::KeyUpEventV, 117},
      {EventName::KeyUpEventB, 118}, {EventName::KeyUpEventN, 119}, {EventName::KeyUpEvent1, 120},
      {EventName::KeyUpEvent2, 121}, {EventName::KeyUpEvent3, 122}, {EventName::KeyUpEvent4, 123},
      {EventName::KeyUpEvent5, 124}, {EventName::KeyUpEvent6, 125},
  };
  for (const auto& [name, value] : keys) {
    EXPECT_EQ(int32_t(name), value) << ToString(name);
    EXPECT_EQ(Events::Find(name), nullptr) << ToString(name);
  }

  // Creation order is not value order: PlayerReady (21) comes before PlayerHit (5). The list also
  // holds PowerBarStopped, PowerBarShown, PowerBarHid and HitPowerSuccessRateDecided, which have
  // no value in the table above.
  const std::vector<std::string> creationOrder = {
      "TouchBegin",
      "TouchHold",
      "TouchEnd",
      "PlayerReady",
      "OpponentReady",
      "PlayerHit",
      "OpponentHit",
      "PowerBarStopped",
      "PlayerWin",
      "OpponentWin",
      "PlayerLost",
      "OpponentLost",
      "RoundReset",
      "PowerBarShown",
      "PowerBarHid",
      "HitPowerSuccessRateDecided",
      "PlayerWaitingForNextHit",
      "RoundBegin",
      "RoundEnd",
      "RoundRestart",
      "ComboMoveSelected",
      "OpponentFighterSet",
      "PlayerFighterSet",
      "SceneChanged",
      "PlayerResurrected",
      "PlayerResurrectionCompleted",
      "MusicSlowDown",
      "MusicNormalized",
      "UnlockScreenShown",
      "UnlockScreenHidden",
      "RewardedAdSucceeed",
      "PlayerHitMoment",
      "OpponentHitMoment",
      "PlayerInjureBegin",
      "OpponentInjureBegin",
      "PlayerInjureEnd",
      "OpponentInjureEnd",
      "PlayerInputDecided",
      "OpponentInputDecided",
      "PlayerComboEnd",
      "OpponentComboEnd",
      "PlayerComboInterrupted",
      "OpponentComboInterrupted",
      "PlayerTired",
      "OpponentTired",
      "PlayerTiredAlert",
      "OpponentTiredAlert",
      "PlayerComboBegin",
      "OpponentComboBegin",
      "TimeLineEnded",
      "TimeLineBegin",
      "HealUp",
      "CoinEarned",
      "CoinSpent",
      "PlayerPowerUpgraded",
      "PlayerHealthUpgraded",
      "OpponentHealthUpgraded",
      "OpponentPowerUpgraded",
      "AttributesSet",
      "PowerBoostUse",
      "PowerBoostEnd",
      "GuardUse",
      "SettingsOpened",
      "SettingsClosed",
      "ShopOpened",
      "ShopClosed",
      "CharacterEquip",
      "PlayerGuardAnimBegin",
      "PlayerGuardAnimEnd",
      "FinishHim",
  };
  std::vector<std::string> created;
  for (const IntEvent* e : Events::All()) created.emplace_back(e->Name());
  // Compares whole lists, so an event that is missing, extra or moved fails here. An added event
  // has to be entered at its place in creationOrder and counted in the 70 below.
  EXPECT_EQ(created, creationOrder);
  EXPECT_EQ(created.size(), 70u) << "66 named events and the 4 of the power bar";
}

}  // namespace
}  // namespace game
