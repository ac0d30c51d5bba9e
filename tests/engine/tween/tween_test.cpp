// Tweens running in a world: values over time, loops and yoyo, delays, scaled and real time, kills,
// actions, targets that die, paths, the interface shortcuts, and the pool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

class Tweening : public ::testing::Test {
 protected:
  // Frames of a quarter second (the largest frame the world allows is a third).
  void Run(int frames, float dt = 0.25f) {
    // Each call advances the world by dt of real time; how much game time that makes depends on
    // timeScale.
    for (int i = 0; i < frames; ++i) world.Frame(dt);
  }
  World world;
  std::vector<std::string> log;
};

// One row of the loop table. The length of `values` also sets how many frames the test runs, so
// rows can go past the end to check that the last value holds.
struct LoopCase {
  const char* name;
  int loops;
  LoopType type;
  std::vector<float> values;  // after each quarter-second frame of a one-second 0 -> 1 tween
  bool activeAfter;
};
// GoogleTest finds this by overload and prints the row's name in messages instead of its raw
// bytes.
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class TweenLoops : public Tweening, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoops, RunTheirPasses) {
  const LoopCase& c = GetParam();
  // Starts outside the 0 to 1 range, so a tween that never calls its setter fails on the first
  // frame.
  float v = -1.0f;
  int completions = 0;
  Tween t = Tweens::Value(nullptr, 0.0f, 1.0f, 1.0f, [&v](float x) { v = x; })
                .SetEase(Ease::Linear)
                .SetLoops(c.loops, c.type)
                .OnComplete([&] { ++completions; });
  for (size_t i = 0; i < c.values.size(); ++i) {
    world.Frame(0.25f);
    EXPECT_NEAR(v, c.values[i], 1e-5f) << "frame " << i;
  }
  EXPECT_EQ(t.IsActive(), c.activeAfter);
  // A finished tween completes once over all its loops, not once per pass; an endless one never
  // does.
  EXPECT_EQ(completions, c.activeAfter ? 0 : 1);
}

// At the boundary between passes a restarting tween already shows the start of the next one: its
// fourth frame gives 0, not 1. Only the final pass shows its end value. A yoyo turns round there,
// so frame four gives 1, and an even number of passes ends back at 0.
INSTANTIATE_TEST_SUITE_P(
    Table, TweenLoops,
    ::testing::Values(
        LoopCase{"once", 1, LoopType::Restart, {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}, false},
        LoopCase{"restart_twice", 2, LoopType::Restart, {0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f}, false},
        LoopCase{"yoyo_there_and_back", 2, LoopType::Yoyo, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f}, false},
        LoopCase{"yoyo_three_passes_ends_at_the_far_end",
                 3,
                 LoopType::Yoyo,
                 {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f},
                 false},
        LoopCase{"restart_forever",
                 -1,
                 LoopType::Restart,
                 {0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f, 0.75f, 0.0f},
                 true},
        LoopCase{"yoyo_forever",
                 -1,
                 LoopType::Yoyo,
                 {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f},
                 true}),
    [](const ::testing::TestParamInfo<LoopCase>& i) { return std::string(i.param.name); });

TEST_F(Tweening, RealTimeTweensRunAtTimeScaleZeroAndScaledOnesHold) {
  world.time().timeScale = 0.0f;
  GameObject& a = world.CreateObject("a");
  GameObject& b = world.CreateObject("b");
  bool realDone = false;
  Tween real = Tweens::Scale(a.transform(), 2.0f, 0.5f).SetRealTime().OnComplete([&] { realDone = true; });
  Tween scaled = Tweens::Scale(b.transform(), 2.0f, 0.5f);
  // Three frames are 0.75 s of real time, enough for the half-second real-time tween, while game
  // time stands still.
  Run(3);
  EXPECT_TRUE(realDone);
  EXPECT_FALSE(real.IsActive());
  EXPECT_EQ(a.transform().LocalScale(), Vec3(2.0f));
  EXPECT_TRUE(scaled.IsActive());
  EXPECT_EQ(b.transform().LocalScale(), Vec3(1.0f));
  world.time().timeScale = 0.5f;
  Run(2);  // half a second of real time is a quarter of game time
  // Only the range is checked, because this tween keeps the default ease and its exact value at
  // half time is not the point.
  EXPECT_GT(b.transform().LocalScale().x, 1.0f);
  EXPECT_LT(b.transform().LocalScale().x, 2.0f);
}

TEST_F(Tweening, ADelayWaitsAndTheStartValueIsReadWhenTheTweenStarts) {
  GameObject& o = world.CreateObject("o");
  Tween t = Tweens::Move(o.transform(), Vec3(10.0f, 0.0f, 0.0f), 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
  Run(1);
  o.transform().SetPosition(Vec3(2.0f, 0.0f, 0.0f));  // moved by someone else during the delay
  Run(1);
  EXPECT_FLOAT_EQ(o.transform().Position().x, 2.0f);
  // The delay used up the first two frames. These two make 0.5 s of the one-second move, which
  // runs from 2 to 10, so x is 2 + 8 * 0.5 = 6. Had the start been read at creation, it would be
  // 5.
  Run(2);
  EXPECT_FLOAT_EQ(o.transform().Position().x, 6.0f);
  // Elapsed leaves the delay out: 1 s has passed since creation, 0.5 s of it waiting.
  EXPECT_NEAR(t.Elapsed(), 0.5f, 1e-6f);
  Run(2);
  EXPECT_FLOAT_EQ(o.transform().Position().x, 10.0f);
}

TEST_F(Tweening, FromWritesTheStartValueAtOnce) {
  GameObject& o = world.CreateObject("o");
  // Without the early write the object would show at full size during the delay and then jump to
  // 0.
  Tweens::Scale(o.transform(), 1.0f, 0.5f).From(0.0f).SetDelay(0.25f);
  EXPECT_EQ(o.transform().LocalScale(), Vec3(0.0f));
  Run(3);
  EXPECT_EQ(o.transform().LocalScale(), Vec3(1.0f));
}

TEST_F(Tweening, KillWithOrWithoutCompletingRunsTheActionsInOrder) {
  float v = 0.0f;
  auto make = [&] {
    return Tweens::Value(nullptr, 0.0f, 1.0f, 1.0f, [&v](float x) { v = x; })
        .SetEase(Ease::Linear)
        .OnComplete([&] { log.push_back("complete"); })
        .OnKill([&] { log.push_back("kill"); });
  };
  Tween a = make();
  Run(1);
  // Killing without completing leaves the value where the last frame put it, at 0.25, and runs
  // only the kill action.
  a.Kill();
  EXPECT_FLOAT_EQ(v, 0.25f);
  EXPECT_EQ(log, (std::vector<std::string>{"kill"}));
  a.Kill();  // a second kill of a dead tween does nothing
  EXPECT_EQ(log.size(), 1u);
  log.clear();
  Tween b = make().SetLoops(-1);
  Run(1);
  b.Complete();  // a tween looping forever completes to its end value
  EXPECT_FLOAT_EQ(v, 1.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"complete", "kill"}));
  log.clear();
  // The handle is dropped on purpose: the tween runs on without it. Five frames take it past its
  // one second, and a natural end runs both actions in the same order as Complete.
  make();
  Run(5);
  EXPECT_EQ(log, (std::vector<std::string>{"complete", "kill"}));
}

TEST_F(Tweening, TweensDieSilentlyWithTheirTarget) {
  GameObject& o = world.CreateObject("o");
  int writes = 0;
  Tween t = Tweens::Value(&o, 0.0f, 1.0f, 1.0f, [&writes](float) { ++writes; }).OnKill([&] { log.push_back("kill"); });
  Tween scale = Tweens::Scale(o.transform(), 3.0f, 1.0f);
  Run(1);
  world.Destroy(o);
  Run(1);  // still there for the rest of this frame
  // Counted only after the frame in which the object was destroyed, since the tween may still
  // write during it.
  const int before = writes;
  Run(2);
  EXPECT_EQ(writes, before);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(scale.IsActive());
  // The death of the target does not run the kill action, unlike a call to Kill.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(world.GetSystem<TweenSystem>().ActiveCount(), 0);
}

TEST_F(Tweening, KillByTargetAndPauseAndPlay) {
  GameObject& o = world.CreateObject("o");
  Tween s = Tweens::Scale(o.transform(), 2.0f, 1.0f);
  Tweens::Move(o.transform(), Vec3(1.0f), 1.0f);
  Tween other = Tweens::Scale(world.CreateObject("p").transform(), 2.0f, 1.0f);
  other.Pause();
  Run(2);
  EXPECT_FALSE(other.IsPlaying());
  EXPECT_EQ(world.Find("p")->transform().LocalScale(), Vec3(1.0f));
  // The tweens were made on the transform but are found by its object. The count is 2, the scale
  // and the move; the paused tween on "p" is not touched.
  EXPECT_EQ(Tweens::Kill(&o), 2);
  EXPECT_FALSE(s.IsActive());
  other.Play();
  // Four frames are the whole second, so the tween has to start from where it was paused, with no
  // time lost or gained.
  Run(4);
  EXPECT_EQ(world.Find("p")->transform().LocalScale(), Vec3(2.0f));
}

TEST_F(Tweening, ATweenMadeDuringAFrameShowsItsStartAndAdvancesFromTheNext) {
  struct Starter : Component {
    Tween t;
    float value = -1.0f;
    void OnUpdate() override {
      // The negative value marks that no tween has written yet. Once the start value 0 has been
      // written, this condition keeps a second tween from starting.
      if (!t.IsActive() && value < 0.0f)
        t = Tweens::Value(this, 0.0f, 1.0f, 1.0f, [this](float v) { value = v; }).SetEase(Ease::Linear);
    }
  };
  Starter& s = world.CreateObject("s").AddComponent<Starter>();
  world.Frame(0.25f);
  EXPECT_FLOAT_EQ(s.value, 0.0f);
  world.Frame(0.25f);
  EXPECT_FLOAT_EQ(s.value, 0.25f);
}

TEST_F(Tweening, HandlesOfEndedTweensAndOfOtherWorldsAreInert) {
  Tween stale;
  {
    World other;
    // There is no target to tie the tween to a world. The test expects it to belong to `other`, so
    // the handle must turn inactive when that world is destroyed.
    stale = Tweens::Value(nullptr, 0.0f, 1.0f, 1.0f, [](float) {});
    EXPECT_TRUE(stale.IsActive());
  }
  EXPECT_FALSE(stale.IsActive());
  // The setters hand back a usable handle even when the tween is gone, so a chain of calls needs
  // no check in between.
  stale.SetEase(Ease::InBack).SetLoops(3).Kill(true);  // no crash, no effect
  Tween none;
  EXPECT_FALSE(none.IsActive());
  EXPECT_FLOAT_EQ(none.Elapsed(), 0.0f);
}

TEST_F(Tweening, PathsRunAtEvenSpeedThroughTheirPoints) {
  GameObject& o = world.CreateObject("o");
  // Straight: from the start (0,0,0) 1 m along x, then 3 m along z: a quarter of the way is the corner.
  Tweens::Path(o.transform(), {Vec3(1, 0, 0), Vec3(1, 0, 3)}, 1.0f).SetEase(Ease::Linear);
  // The path is 4 m long and takes 1 s, so each frame covers 1 m whatever segment it is on. Equal
  // time per segment would put the corner at half time instead.
  Run(1);
  EXPECT_NEAR(glm::length(o.transform().Position() - Vec3(1, 0, 0)), 0.0f, 1e-5f);
  Run(1);
  EXPECT_NEAR(glm::length(o.transform().Position() - Vec3(1, 0, 1)), 0.0f, 1e-5f);
  Run(2);
  EXPECT_NEAR(glm::length(o.transform().Position() - Vec3(1, 0, 3)), 0.0f, 1e-5f);
  // A smooth curve passes through its points and leaves the straight line between them.
  GameObject& c = world.CreateObject("c");
  Tweens::Path(c.transform(), {Vec3(1, 0, 1), Vec3(2, 0, 0)}, 1.0f, PathType::CatmullRom, 16, true)
      .SetEase(Ease::Linear);
  float closest = 10.0f, offLine = 0.0f;
  // Forty frames of 0.025 s make up the full second, fine enough to sample the curve near its
  // middle point.
  for (int i = 0; i < 40; ++i) {
    world.Frame(0.025f);
    const Vec3 p = c.transform().LocalPosition();
    closest = std::min(closest, glm::length(p - Vec3(1, 0, 1)));
    if (p.x < 1.0f) offLine = std::max(offLine, p.z - p.x);  // left of the straight first segment
  }
  // The frames only sample the curve. It is at least 2.83 m long, so a step is about 0.07 m and
  // the nearest sample can miss the point by half of that.
  EXPECT_LT(closest, 0.05f);
  EXPECT_GT(offLine, 0.01f);
  EXPECT_NEAR(glm::length(c.transform().LocalPosition() - Vec3(2, 0, 0)), 0.0f, 1e-5f);
}

TEST_F(Tweening, InterfaceShortcutsAnimateTheirComponent) {
  GameObject& panel = world.CreateObject("panel");
  auto& rect = panel.AddComponent<RectTransform>();
  auto& group = panel.AddComponent<CanvasGroup>();
  auto& image = panel.AddComponent<Image>();
  rect.anchoredPosition = Vec2(5.0f, 0.0f);
  image.fillAmount = 0.0f;
  Tweens::AnchorPosY(rect, 110.0f, 0.5f).SetEase(Ease::Linear);
  Tweens::Fade(group, 0.0f, 0.5f).SetEase(Ease::Linear);
  Tweens::FillAmount(image, 1.0f, 0.5f).SetEase(Ease::Linear);
  Tweens::Tint(image, Color(1.0f, 0.0f, 0.0f, 0.5f), 0.5f).SetEase(Ease::Linear);
  // Half of each tween's 0.5 s has passed, so linear values sit midway: y at 55 of 110 with x left
  // alone, and alpha at 0.75 between 1 and 0.5.
  Run(1);
  EXPECT_EQ(rect.anchoredPosition.Get(), Vec2(5.0f, 55.0f));
  EXPECT_FLOAT_EQ(group.alpha, 0.5f);
  EXPECT_FLOAT_EQ(image.fillAmount, 0.5f);
  EXPECT_FLOAT_EQ(image.color->g, 0.5f);
  EXPECT_FLOAT_EQ(image.color->a, 0.75f);
  // This starts while the AnchorPosY tween is only half-way, and both are due to end on the next
  // frame. The expected y of 0 needs the newer tween to have the last word over the older one's
  // 110.
  Tweens::AnchorPos(rect, Vec2(0.0f), 0.25f);
  Run(2);
  EXPECT_EQ(rect.anchoredPosition.Get(), Vec2(0.0f));
  EXPECT_FLOAT_EQ(group.alpha, 0.0f);
  // A tween of a component dies with the component alone.
  Tween fill = Tweens::FillAmount(image, 0.0f, 1.0f);
  // Only the Image goes; the panel and its other components stay in the world.
  world.Destroy(image);
  Run(2);
  EXPECT_FALSE(fill.IsActive());
}

TEST_F(Tweening, RecordsAreReusedAndCallablesStayInline) {
  GameObject& o = world.CreateObject("o");
  // The counter is compared with its value at the start, because earlier code may already have
  // raised it.
  const uint64_t heapBefore = SmallFunctionHeapCount();
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 8; ++i)
      Tweens::Scale(o.transform(), 2.0f, 0.25f).SetEase(Ease::OutBack).OnComplete([this, i] { log.push_back(""); });
    // Two frames outlast the quarter-second tweens, so the eight records are free again before the
    // next round asks for them.
    Run(2);
  }
  EXPECT_LE(world.GetSystem<TweenSystem>().PoolSize(), 8u);
  // Twenty rounds of eight completions show that the tweens ran to their end, so the small pool is
  // not the result of tweens being dropped.
  EXPECT_EQ(log.size(), 160u);
  EXPECT_EQ(SmallFunctionHeapCount(), heapBefore);
}

}  // namespace
}  // namespace engine
