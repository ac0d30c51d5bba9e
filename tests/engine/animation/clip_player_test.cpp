// The simple clip player: plays, holds, loops, stops, samples, and fires its clip's events.
#include "engine/animation/clip_player.h"

#include "anim_fixture.h"
#include "engine/core/log.h"

namespace engine::testing_anim {
namespace {

// Exercises ClipPlayer through a world whose data root is the test data's anim folder, so clips
// are loaded by name from there instead of being written inline. Time moves only through
// world.Frame, in steps of 0.125 s that floats hold exactly. The shared log outlives each world,
// hence the clearing in SetUp.
class AnimClipPlayer : public ::testing::Test {
 protected:
  void SetUp() override { Log().clear(); }
  World world{WorldOptions{BRIO_TEST_DATA "/anim"}};
};

TEST_F(AnimClipPlayer, PlaysItsClipWhenTurnedOnAndStopsWhenTurnedOff) {
  GameObject& o = world.CreateObject("panel");
  o.SetActive(false);
  ClipPlayer& p = o.AddComponent<ClipPlayer>();
  // Set while the object is inactive, so that turning it on is what starts the clip.
  p.clip = "Pulse";
  o.SetActive(true);
  EXPECT_TRUE(p.IsPlaying());
  for (int i = 0; i < 2; ++i) world.Frame(0.125f);
  EXPECT_FLOAT_EQ(o.transform().LocalScale().x, 1.5f);
  p.SetEnabled(false);
  EXPECT_FALSE(p.IsPlaying());
  // A frame while disabled must leave the scale at the last pose, neither advancing nor resetting
  // it.
  world.Frame(0.125f);
  EXPECT_FLOAT_EQ(o.transform().LocalScale().x, 1.5f);
  p.SetEnabled(true);  // from the start again
  EXPECT_FLOAT_EQ(o.transform().LocalScale().x, 1.0f);
  // 12 frames of 0.125 s make 1.5 s, which ends halfway through the second cycle.
  for (int i = 0; i < 12; ++i) world.Frame(0.125f);  // a loop and a half
  EXPECT_TRUE(p.IsPlaying());
  EXPECT_FLOAT_EQ(o.transform().LocalScale().x, 2.0f);
}

TEST_F(AnimClipPlayer, AOneShotClipFiresItsEventsOnceAndHoldsItsEnd) {
  GameObject& o = world.CreateObject("fx");
  for (const char* bone : {"Head", "Spark"}) world.CreateObject(bone, &o.transform());
  o.AddComponent<EventProbe>();
  ClipPlayer& p = o.AddComponent<ClipPlayer>();
  // Leaves the explicit Play below as the only thing that starts a clip.
  p.playAutomatically = false;
  ASSERT_TRUE(p.Play("Flourish"));
  for (int i = 0; i < 6; ++i) world.Frame(0.125f);
  EXPECT_FALSE(p.IsPlaying());
  EXPECT_EQ(Log(), (std::vector<std::string>{"Ping 4", "Ping 5"}));
  EXPECT_NEAR(EulerFromQuat(o.transform().Find("Head")->LocalRotation()).y, 90.0f, 1e-3f);
  EXPECT_FLOAT_EQ(o.transform().Find("Spark")->LocalPosition().y, 1.0f);
  // Sampling poses without playing or firing.
  p.Sample(0.25f);
  EXPECT_FLOAT_EQ(o.transform().Find("Spark")->LocalPosition().y, 0.5f);
  EXPECT_EQ(Log().size(), 2u);
  EXPECT_FALSE(p.IsPlaying());
}

TEST_F(AnimClipPlayer, AMissingClipPlaysNothing) {
  // Has to exist before Play, or the load error would be logged uncaptured.
  LogCapture capture;
  ClipPlayer& p = world.CreateObject("o").AddComponent<ClipPlayer>();
  EXPECT_FALSE(p.Play("Nope"));
  EXPECT_FALSE(p.IsPlaying());
  EXPECT_TRUE(capture.Contains("Load failed: animation/clips/Nope.json"));
  world.Frame(0.1f);
}

}  // namespace
}  // namespace engine::testing_anim
