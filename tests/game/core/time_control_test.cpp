// Time-scale changes frame by frame: the hit-stop and its normalisation, the request types, the
// physics step and effect pitch following, controllers coming and going, and changes from and
// towards a scale of 0.
#include "game/core/time_control.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace game {
namespace {

using Type = TimeControl::ControlType;
constexpr float kFrame = 1.0f / 60;

class TimeControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TimeControl::Reset();
    mixer = engine::AudioMixer::Simple("Effects");
    controller = &AddController("Time");
    world.Frame(kFrame);  // the controller's first frame
  }
  void TearDown() override { TimeControl::Reset(); }

  TimeController& AddController(const char* name) {
    auto& c = world.CreateObject(name).AddComponent<TimeController>();
    c.soundEffectMixerGroup = engine::AudioMixerGroupPtr(mixer, &mixer->Master());
    return c;
  }
  float Scale() { return world.time().timeScale; }
  float Pitch() { return mixer->GetFloat("Pitch").value_or(-1.0f); }
  // The scale after each of `frames` frames.
  std::vector<float> Run(int frames) {
    std::vector<float> scales;
    for (int i = 0; i < frames; ++i) {
      world.Frame(kFrame);
      scales.push_back(Scale());
    }
    return scales;
  }
  static void ExpectScales(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "frame " << i + 1;
  }

  engine::World world;
  engine::AudioMixerPtr mixer;
  TimeController* controller = nullptr;
};

// The hit-stop of a landed blow: down to 0.02 at once, a wait of 0.0002 s of real time, then growth
// by (1 + 50/60) a frame until it passes 1.0 for one frame, then exactly 1.0.
const std::vector<float> kHitStop = {0.02f,      0.0366667f, 0.0672222f, 0.1232407f, 0.2259414f,
                                     0.4142259f, 0.7594142f, 1.3922594f, 1.0f,       1.0f};

TEST_F(TimeControlTest, TheHitStopDropsAtOnceAndGrowsBackFrameByFrame) {
  TimeControl::SmoothChangeThenNormalize(0.02f, 100, 50, 0.01f, Type::Immediate, false, false);
  EXPECT_FLOAT_EQ(Scale(), 0.02f);
  EXPECT_TRUE(controller->working);
  ExpectScales(Run(10), kHitStop);
  EXPECT_FALSE(controller->working);
  EXPECT_TRUE(controller->workingCorouitines.empty());
  EXPECT_FLOAT_EQ(world.time().fixedDeltaTime, 0.02f);  // not asked to follow
  EXPECT_FLOAT_EQ(Pitch(), 1.0f);                       // nor the pitch
}

TEST_F(TimeControlTest, ThePhysicsStepAndThePitchFollowWhenAsked) {
  TimeControl::SmoothChangeThenNormalize(0.2f, 0.75f, 5, 0, Type::Immediate, true, true);
  for (int i = 0; i < 400 && (controller->working || i == 0); ++i) {
    world.Frame(kFrame);
    EXPECT_FLOAT_EQ(world.time().fixedDeltaTime, Scale() * 0.02f) << i;
    EXPECT_FLOAT_EQ(Pitch(), std::max(Scale(), 0.01f)) << i;
    EXPECT_GE(Scale(), 0.2f) << i;
  }
  EXPECT_FALSE(controller->working);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  EXPECT_FLOAT_EQ(world.time().fixedDeltaTime, 0.02f);
  EXPECT_FLOAT_EQ(Pitch(), 1.0f);
}

TEST_F(TimeControlTest, StartIfNotWorkingLeavesARunningChangeAlone) {
  TimeControl::SmoothChangeThenNormalize(0.02f, 100, 50, 0.01f, Type::Immediate, false, false);
  std::vector<float> scales = Run(2);
  TimeControl::SmoothChangeTimeScale(0.5f, 1, Type::StartIfNotWorking, false, 0);
  TimeControl::Normalize(1, Type::StartIfNotWorking, false);
  for (float s : Run(8)) scales.push_back(s);
  ExpectScales(scales, kHitStop);
  // Once idle, the same request starts.
  TimeControl::SmoothChangeTimeScale(0.5f, 100, Type::StartIfNotWorking, false, 0);
  EXPECT_FLOAT_EQ(Scale(), 0.5f);
}

TEST_F(TimeControlTest, AnImmediateRequestStopsTheChangeAndItsQueuedNormalisation) {
  TimeControl::SmoothChangeThenNormalize(0.02f, 100, 50, 0.01f, Type::Immediate, false, false);
  Run(3);
  const float from = Scale();
  ASSERT_NEAR(from, 0.0672222f, 1e-5f);
  // Towards 0.5 from where the scale stands, never back to 1.0 afterwards. The first step comes at
  // once, with the last frame's scaled time (that frame ran at 0.0366667).
  TimeControl::SmoothChangeTimeScale(0.5f, 30, Type::Immediate, false, 0);
  EXPECT_NEAR(Scale(), from + kFrame * 0.0366667f * 30, 1e-5f);
  const std::vector<float> scales = Run(60);
  EXPECT_FALSE(controller->working);
  for (size_t i = 30; i < scales.size(); ++i) EXPECT_FLOAT_EQ(scales[i], 0.5f) << i;
}

TEST_F(TimeControlTest, QueuedChangesRunOneAfterAnother) {
  TimeControl::SmoothChangeTimeScale(0.5f, 100, Type::AddToQueue, false, 0);
  TimeControl::SmoothChangeTimeScale(0.25f, 100, Type::AddToQueue, false, 0);
  TimeControl::Normalize(100, Type::AddToQueue, false);
  EXPECT_FLOAT_EQ(Scale(), 0.5f);
  EXPECT_EQ(controller->workingCorouitines.size(), 3u);
  // Each one ends at the end of a frame, and the next one takes over in that same pass: 0.25 in one
  // step, then growth by (1 + 100/60) a frame.
  ExpectScales(Run(4), {0.25f, 0.6666667f, 1.7777778f, 1.0f});
  EXPECT_TRUE(controller->workingCorouitines.empty());
}

TEST_F(TimeControlTest, ADelayIsRealTimeEvenWhenTheGameIsAlmostFrozen) {
  TimeControl::SetImmediately(0.001f, false, false);
  TimeControl::SmoothChangeTimeScale(1.0f, 1000, Type::Immediate, false, 0.25f);
  const std::vector<float> scales = Run(15);
  // 0.25 s of real time are 15 frames; the 15th raises (by the minimum step: 0.01 x 1000 / 60).
  EXPECT_FLOAT_EQ(scales[13], 0.001f);
  EXPECT_NEAR(scales[14], 0.001f + 0.01f * 1000 * kFrame, 1e-5f);
}

TEST_F(TimeControlTest, SetImmediatelyStopsEverything) {
  TimeControl::SmoothChangeThenNormalize(0.2f, 0.75f, 5, 0, Type::Immediate, true, true);
  Run(5);
  ASSERT_LT(Scale(), 1.0f);
  TimeControl::SetImmediately(1.0f, true, true);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  EXPECT_FLOAT_EQ(world.time().fixedDeltaTime, 0.02f);
  EXPECT_FLOAT_EQ(Pitch(), 1.0f);
  EXPECT_FALSE(controller->working);
  ExpectScales(Run(3), {1.0f, 1.0f, 1.0f});
  TimeControl::SetImmediately(0.3f, false, true);
  EXPECT_FLOAT_EQ(world.time().fixedDeltaTime, 0.006f);
  EXPECT_FLOAT_EQ(Pitch(), 1.0f);
  TimeControl::ResetMixers();
  EXPECT_FLOAT_EQ(Pitch(), 1.0f);
}

TEST_F(TimeControlTest, ARaiseFromZeroReachesItsTarget) {
  TimeControl::SetImmediately(0.0f, true, true);
  EXPECT_FLOAT_EQ(Pitch(), 0.01f);  // the mixer's lowest pitch
  ExpectScales(Run(3), {0.0f, 0.0f, 0.0f});
  TimeControl::Normalize(16, Type::Immediate, true);
  std::vector<float> scales = Run(120);
  // Linear while below 0.01 (0.01 x 16 per real second), geometric above, and done within a second
  // and a half.
  EXPECT_NEAR(scales[0], 2 * kFrame * 0.01f * 16, 1e-6f);  // the step at request time, then frame 1's
  EXPECT_FLOAT_EQ(scales.back(), 1.0f);
  EXPECT_FALSE(controller->working);
  const auto reached = std::find(scales.begin(), scales.end(), 1.0f) - scales.begin();
  EXPECT_LT(reached, 90);
  EXPECT_FLOAT_EQ(world.time().fixedDeltaTime, 0.02f);
}

TEST_F(TimeControlTest, ALoweringTowardsZeroEndsSoQueuedChangesGetTheirTurn) {
  TimeControl::SmoothChangeTimeScale(0.0f, 8, Type::AddToQueue, true, 0);
  TimeControl::Normalize(32, Type::AddToQueue, true);
  std::vector<float> scales = Run(200);
  const auto zero = std::find(scales.begin(), scales.end(), 0.0f);
  ASSERT_NE(zero, scales.end()) << "the scale never reached 0";
  EXPECT_FLOAT_EQ(scales.back(), 1.0f);
  EXPECT_FALSE(controller->working);
}

TEST_F(TimeControlTest, WithoutAControllerChangesAreDroppedButSetImmediatelyWorks) {
  world.Destroy(controller->gameObject());
  world.Frame(kFrame);
  engine::LogCapture log;
  TimeControl::SmoothChangeThenNormalize(0.02f, 100, 50, 0.01f, Type::Immediate, false, false);
  TimeControl::Normalize(1, Type::Immediate, false);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const std::string& l) { return l.find("no TimeController") != std::string::npos; }),
            1);
  TimeControl::SetImmediately(0.5f, true, true);
  EXPECT_FLOAT_EQ(Scale(), 0.5f);
  EXPECT_FLOAT_EQ(world.time().fixedDeltaTime, 0.01f);
  TimeControl::ResetMixers();  // harmless
}

TEST_F(TimeControlTest, TheControllerWhoseFirstFrameRunsLastWinsAndTheOtherGoes) {
  TimeController& a = AddController("A");
  TimeController& b = AddController("B");
  engine::Handle<TimeController> first(controller), ha(&a), hb(&b);
  world.Frame(kFrame);  // both first frames, a before b; the destructions happen at the end of it
  EXPECT_EQ(TimeControl::instance.Get(), &b);
  EXPECT_FALSE(first);
  EXPECT_FALSE(ha);
  EXPECT_TRUE(hb);
  TimeControl::SmoothChangeTimeScale(0.5f, 100, Type::Immediate, false, 0);
  EXPECT_TRUE(b.working);
}

TEST_F(TimeControlTest, AChangeDiesWithItsControllerAndTheScaleStaysWhereItWas) {
  TimeControl::SmoothChangeThenNormalize(0.2f, 0.75f, 5, 0, Type::Immediate, false, false);
  Run(3);
  world.Destroy(controller->gameObject());
  Run(1);  // its routines take their end-of-frame step before the destruction at the end of the frame
  const float held = Scale();
  ASSERT_LT(held, 1.0f);
  ExpectScales(Run(3), {held, held, held});
  // A new scene's controller starts idle and takes requests once its first frame has run.
  TimeController& next = AddController("Next");
  world.Frame(kFrame);
  EXPECT_FALSE(next.working);
  EXPECT_EQ(TimeControl::instance.Get(), &next);
  TimeControl::SetImmediately(1.0f, true, true);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

}  // namespace
}  // namespace game
