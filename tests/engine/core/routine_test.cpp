// Timed routines and delayed calls under different time scales, nesting and stopping.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

struct Runner : Component {
  std::vector<std::string> log;
  int calls = 0;
  int lastArg = 0;
  void Ping(int a) {
    ++calls;
    lastArg = a;
    log.push_back("ping" + std::to_string(a));
  }
  void Pong() { log.push_back("pong"); }

  Routine WaitThenNote(float seconds, std::string note) {
    co_await WaitSeconds{seconds};
    log.push_back(note);
  }
  Routine WaitRealThenNote(float seconds, std::string note) {
    co_await WaitRealSeconds{seconds};
    log.push_back(note);
  }
  Routine Frames() {
    log.push_back("f0");
    co_await NextFrame{};
    log.push_back("f1");
    co_await EndOfFrame{};
    log.push_back("eof");
    co_await NextFrame{};
    log.push_back("f2");
  }
  Routine Inner() {
    log.push_back("inner start");
    co_await NextFrame{};
    log.push_back("inner end");
  }
  Routine Outer() {
    log.push_back("outer start");
    co_await Inner();
    log.push_back("outer after inner");
    co_await Immediate();
    log.push_back("outer end");
  }
  Routine Immediate() {
    log.push_back("immediate");
    co_return;
  }
  bool flag = false;
  Routine Until() {
    co_await WaitUntil{[this] { return flag; }};
    log.push_back("until");
  }
  Routine Forever() {
    for (;;) {
      co_await NextFrame{};
      log.push_back("tick");
    }
  }
};

const Registration<Runner> kRunner("TestRunner", [](auto& t) {
  t.Operation("Ping", &Runner::Ping);
  t.Operation("Pong", &Runner::Pong);
});

constexpr float kDt = 0.1f;

struct TimeScaleCase {
  float scale;
  int framesUntilScaledWait;  // 0: never within the run
  int framesUntilRealWait;
};

class RoutineScales : public ::testing::TestWithParam<TimeScaleCase> {};

TEST_P(RoutineScales, ScaledWaitsFollowTheScaleRealWaitsDoNot) {
  const TimeScaleCase tc = GetParam();
  World world;
  world.time().timeScale = tc.scale;
  Runner& r = world.CreateObject("r").AddComponent<Runner>();
  r.StartRoutine(r.WaitThenNote(0.5f, "scaled"));
  r.StartRoutine(r.WaitRealThenNote(0.5f, "real"));
  r.Invoke("Ping", 0.5f, 7);
  int scaledAt = 0, realAt = 0, pingAt = 0;
  for (int f = 1; f <= 20; ++f) {
    world.Frame(kDt);
    for (const auto& l : r.log) {
      if (l == "scaled" && !scaledAt) scaledAt = f;
      if (l == "real" && !realAt) realAt = f;
      if (l == "ping7" && !pingAt) pingAt = f;
    }
  }
  EXPECT_EQ(scaledAt, tc.framesUntilScaledWait);
  EXPECT_EQ(pingAt, tc.framesUntilScaledWait);  // delayed calls run on scaled time too
  EXPECT_EQ(realAt, tc.framesUntilRealWait);
}

INSTANTIATE_TEST_SUITE_P(Scales, RoutineScales,
                         ::testing::Values(TimeScaleCase{1.0f, 5, 5}, TimeScaleCase{0.5f, 10, 5},
                                           TimeScaleCase{0.0f, 0, 5}));

TEST(Routines, FrameAndEndOfFrameWaits) {
  World world;
  Runner& r = world.CreateObject("r").AddComponent<Runner>();
  world.Frame(kDt);
  r.StartRoutine(r.Frames());
  EXPECT_EQ(r.log, (std::vector<std::string>{"f0"}));  // runs at once up to the first wait
  world.Frame(kDt);
  EXPECT_EQ(r.log, (std::vector<std::string>{"f0", "f1", "eof"}));
  world.Frame(kDt);
  EXPECT_EQ(r.log.back(), "f2");
}

// Every way of coming to wait for the end of a frame is seen by that frame's end-of-frame pass (or,
// for a routine started during the pass, the next frame's): straight after a start, after a frame
// wait, under a caller, again and again, and started by a routine in the pass itself.
struct EndWaiter : Component {
  std::vector<std::string> log;
  void Note(const std::string& what) { log.push_back(what + "@" + std::to_string(world().time().frameCount)); }
  Routine AtEnd(std::string name) {
    co_await EndOfFrame{};
    Note(name);
  }
  Routine NextThenEnd() {
    co_await NextFrame{};
    co_await EndOfFrame{};
    Note("next-then-end");
  }
  Routine Caller() {
    co_await NextThenEnd();
    Note("caller");
  }
  Routine EveryEnd() {
    for (int i = 0; i < 3; ++i) {
      co_await EndOfFrame{};
      Note("every");
      co_await NextFrame{};
    }
  }
  Routine Starter() {
    co_await EndOfFrame{};
    Note("starter");
    StartRoutine(AtEnd("started-in-pass"));
  }
};

TEST(Routines, EndOfFrameWaitsAreSeenHoweverTheyBegin) {
  World world;
  EndWaiter& w = world.CreateObject("w").AddComponent<EndWaiter>();
  world.Frame(kDt);  // frame 1, with no end-of-frame waiter at all
  w.StartRoutine(w.AtEnd("direct"));
  w.StartRoutine(w.Caller());
  w.StartRoutine(w.EveryEnd());
  w.StartRoutine(w.Starter());
  for (int i = 0; i < 4; ++i) world.Frame(kDt);
  // In start order within a pass; the routine started in frame 2's pass ends in frame 3's.
  EXPECT_EQ(w.log, (std::vector<std::string>{"direct@2", "next-then-end@2", "caller@2", "every@2", "starter@2",
                                             "every@3", "started-in-pass@3", "every@4"}));
}

TEST(Routines, AwaitingARoutineResumesTheCallerWhenItEnds) {
  World world;
  Runner& r = world.CreateObject("r").AddComponent<Runner>();
  r.StartRoutine(r.Outer());
  EXPECT_EQ(r.log, (std::vector<std::string>{"outer start", "inner start"}));
  world.Frame(kDt);
  EXPECT_EQ(r.log, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer after inner",
                                             "immediate", "outer end"}));
}

TEST(Routines, WaitUntilTestsFromTheNextFrame) {
  World world;
  Runner& r = world.CreateObject("r").AddComponent<Runner>();
  r.StartRoutine(r.Until());
  world.Frame(kDt);
  world.Frame(kDt);
  EXPECT_TRUE(r.log.empty());
  r.flag = true;
  world.Frame(kDt);
  EXPECT_EQ(r.log, (std::vector<std::string>{"until"}));
}

TEST(Routines, StopOneStopAllAndDeactivation) {
  World world;
  GameObject& o = world.CreateObject("r");
  Runner& r = o.AddComponent<Runner>();
  RoutineId a = r.StartRoutine(r.Forever());
  world.Frame(kDt);
  EXPECT_EQ(r.log.size(), 1u);
  r.StopRoutine(a);
  world.Frame(kDt);
  EXPECT_EQ(r.log.size(), 1u);

  r.StartRoutine(r.Forever());
  r.StartRoutine(r.Forever());
  world.Frame(kDt);
  EXPECT_EQ(r.log.size(), 3u);
  // Disabling the component alone keeps its routines running.
  r.SetEnabled(false);
  world.Frame(kDt);
  EXPECT_EQ(r.log.size(), 5u);
  r.SetEnabled(true);
  // Deactivating the object stops them, and reactivating does not bring them back.
  o.SetActive(false);
  o.SetActive(true);
  world.Frame(kDt);
  EXPECT_EQ(r.log.size(), 5u);
  // A routine cannot start on an inactive object.
  o.SetActive(false);
  LogCapture capture;
  EXPECT_FALSE(r.StartRoutine(r.Forever()));
  EXPECT_TRUE(capture.Contains("not active"));
}

struct Opener : Component {
  std::vector<std::string>* log = nullptr;
  std::function<void()> midway;
  Routine Open() {
    co_await NextFrame{};
    midway();
    log->push_back("after midway");  // still this routine's own code, on its own frame
    co_await NextFrame{};
    log->push_back("never");
  }
  Routine Run(std::function<void()> f) {
    f();
    co_await NextFrame{};
  }
};

// A menu's routine opens another menu, whose own routine hides the first one: the first routine is
// stopped while it is still running under the second. It ends at its next wait, not under its feet.
TEST(Routines, StoppedWhileRunningUnderAnotherRoutineEndsAtItsNextWait) {
  World world;
  std::vector<std::string> log;
  GameObject& first = world.CreateObject("first");
  Opener& a = first.AddComponent<Opener>();
  Opener& b = world.CreateObject("second").AddComponent<Opener>();
  a.log = &log;
  a.midway = [&] { b.StartRoutine(b.Run([&] { first.SetActive(false); })); };
  a.StartRoutine(a.Open());
  world.Frame(kDt);
  world.Frame(kDt);
  EXPECT_EQ(log, (std::vector<std::string>{"after midway"}));
}

// The same at every depth of the stack: a routine that stops itself, and a sub-routine that stops
// the routine awaiting it. Each goes on to its next wait and no further.
struct SelfStopper : Component {
  std::vector<std::string> log;
  RoutineId id;
  Routine StopsItself() {
    co_await NextFrame{};
    StopRoutine(id);
    log.push_back("self: after stop");
    co_await NextFrame{};
    log.push_back("self: never");
  }
  Routine StopsItsCaller() {
    co_await NextFrame{};
    StopRoutine(id);
    log.push_back("inner: after stop");
    co_await NextFrame{};
    log.push_back("inner: never");
  }
  Routine Caller() {
    co_await StopsItsCaller();
    log.push_back("caller: never");
  }
};

TEST(Routines, StoppedWhileOnTheStackAtAnyDepthEndsAtItsNextWait) {
  World world;
  SelfStopper& s = world.CreateObject("s").AddComponent<SelfStopper>();
  s.id = s.StartRoutine(s.StopsItself());
  world.Frame(kDt);
  SelfStopper& c = world.CreateObject("c").AddComponent<SelfStopper>();
  c.id = c.StartRoutine(c.Caller());
  for (int i = 0; i < 3; ++i) world.Frame(kDt);
  EXPECT_EQ(s.log, (std::vector<std::string>{"self: after stop"}));
  EXPECT_EQ(c.log, (std::vector<std::string>{"inner: after stop"}));
}

// A routine's waits count on its own world's clock, even when another world ran or was made last.
TEST(Routines, WaitsUseTheClockOfTheirOwnWorld) {
  World a;
  Runner& r = a.CreateObject("r").AddComponent<Runner>();
  for (int i = 0; i < 10; ++i) a.Frame(kDt);
  World b;  // now the current world, at time 0
  r.StartRoutine(r.WaitThenNote(0.5f, "scaled"));
  r.StartRoutine(r.Frames());
  a.Frame(kDt);
  EXPECT_EQ(r.log, (std::vector<std::string>{"f0", "f1", "eof"}));
  for (int i = 0; i < 4; ++i) a.Frame(kDt);
  EXPECT_EQ(r.log.back(), "scaled");
}

TEST(Routines, DestroyedOwnerStopsRoutinesAndDelayedCalls) {
  World world;
  GameObject& o = world.CreateObject("r");
  Runner& r = o.AddComponent<Runner>();
  r.StartRoutine(r.Forever());
  r.Invoke("Pong", 0.2f);
  world.Destroy(o);
  world.Frame(kDt);
  for (int i = 0; i < 5; ++i) world.Frame(kDt);  // nothing left to run into freed memory
  SUCCEED();
}

TEST(DelayedCalls, CancelAndIsInvoking) {
  World world;
  Runner& r = world.CreateObject("r").AddComponent<Runner>();
  r.Invoke("Ping", 0.25f, 1);
  r.Invoke("Pong", 0.25f);
  EXPECT_TRUE(r.IsInvoking("Ping"));
  r.CancelInvoke("Ping");
  EXPECT_FALSE(r.IsInvoking("Ping"));
  for (int i = 0; i < 5; ++i) world.Frame(kDt);
  EXPECT_EQ(r.log, (std::vector<std::string>{"pong"}));
  LogCapture capture;
  r.Invoke("NoSuchOperation", 0.1f);
  EXPECT_TRUE(capture.Contains("no operation \"NoSuchOperation\""));
}

TEST(Routines, SteadyStateRoutinesComeFromThePool) {
  World world;
  Runner& r = world.CreateObject("r").AddComponent<Runner>();
  for (int i = 0; i < 3; ++i) {
    r.StartRoutine(r.WaitThenNote(0.05f, "x"));
    world.Frame(kDt);
  }
  const auto before = GetRoutinePoolStats();
  for (int i = 0; i < 50; ++i) {
    r.StartRoutine(r.WaitThenNote(0.05f, "x"));
    world.Frame(kDt);
  }
  EXPECT_EQ(GetRoutinePoolStats().heapAllocations, before.heapAllocations);
}

TEST(Time, FixedStepsFollowScaledTime) {
  struct Stepper : Component {
    int steps = 0;
    void OnFixedUpdate() override { ++steps; }
  };
  World world;
  world.time().fixedDeltaTime = 0.02f;
  Stepper& s = world.CreateObject("s").AddComponent<Stepper>();
  for (int i = 0; i < 10; ++i) world.Frame(0.1f);
  EXPECT_EQ(s.steps, 50);
  world.time().timeScale = 0.0f;
  world.Frame(0.1f);
  EXPECT_EQ(s.steps, 50);
  EXPECT_NEAR(world.time().time, 1.0, 1e-6);
  EXPECT_NEAR(world.time().realtimeSinceStartup, 1.1, 1e-6);
  EXPECT_EQ(world.time().frameCount, 11);
}

}  // namespace
}  // namespace engine
