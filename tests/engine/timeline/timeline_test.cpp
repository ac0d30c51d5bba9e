// The timeline player: animation, activation and call tracks on bound objects; playing once,
// looping, stopping; a call that ends the sequence; a refused file.
#include <gtest/gtest.h>

#include "../animation/anim_fixture.h"
#include "engine/core/log.h"
#include "engine/timeline/timeline_player.h"

namespace engine {
namespace {

using testing_anim::EventProbe;
using testing_anim::Log;
using Lines = std::vector<std::string>;

// Turns its own object off when its timeline calls "End".
struct Ender : Component {
  void End(int) { gameObject().SetActive(false); }
};
const Registration<Ender> kEnder("TestTimelineEnder", [](auto& t) { t.Operation("Ping", &Ender::End); });

class TimelinePlaying : public ::testing::Test {
 protected:
  void SetUp() override {
    Log().clear();
    director.AddComponent<EventProbe>();
    actor.AddComponent<EventProbe>();
    for (const char* name : {"Head", "Spark"}) world.CreateObject(name, &actor.transform());
    player = &director.AddComponent<TimelinePlayer>();
    player->timeline = "Intro";
    player->Bind("Actor", &actor);
    player->Bind("Banner", &banner);
    player->Bind("Director", &director);
  }
  Lines Take() { return std::exchange(Log(), {}); }

  World world{WorldOptions{BRIO_TEST_DATA "/anim"}};
  GameObject& director = world.CreateObject("Director");
  GameObject& actor = world.CreateObject("Actor");
  GameObject& banner = world.CreateObject("Banner");
  TimelinePlayer* player = nullptr;
};

TEST_F(TimelinePlaying, RunsEveryTrackOverTheTimeLineOnce) {
  ASSERT_TRUE(player->Play());
  EXPECT_EQ(Take(), (Lines{"Ping 0"}));  // a call at 0 fires on play
  EXPECT_FALSE(banner.ActiveSelf());
  world.Frame(0.25f);
  EXPECT_TRUE(banner.ActiveSelf());
  EXPECT_EQ(Take(), Lines{});
  world.Frame(0.25f);  // 0.5: the director's call, and the actor's clip begins
  EXPECT_EQ(Take(), (Lines{"Ping 1"}));
  world.Frame(0.25f);  // 0.75: the clip's first event (on the actor); the banner goes
  EXPECT_EQ(Take(), (Lines{"Ping 4"}));
  EXPECT_FALSE(banner.ActiveSelf());
  EXPECT_NEAR(actor.transform().Find("Spark")->LocalPosition().y, 0.5f, 1e-5f);
  world.Frame(0.25f);  // the end: the last moment shows, its call and event fire, the player stops
  EXPECT_EQ(Take(), (Lines{"Ping 5", "Ping 2"}));
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_NEAR(EulerFromQuat(actor.transform().Find("Head")->LocalRotation()).y, 90.0f, 1e-3f);
  world.Frame(0.25f);
  EXPECT_EQ(Take(), Lines{});
}

TEST_F(TimelinePlaying, LoopsFireTheirCallsEveryPassAndStopHolds) {
  player->timeline = "Loop";  // one unbound track: it calls on the player's own object
  ASSERT_TRUE(player->Play());
  for (int i = 0; i < 6; ++i) world.Frame(0.125f);  // 0.75 s: passes at 0.25 and 0.75
  EXPECT_EQ(Take(), (Lines{"Ping 3", "Ping 3"}));
  EXPECT_TRUE(player->IsPlaying());
  player->Stop();
  world.Frame(0.25f);
  EXPECT_EQ(Take(), Lines{});
  EXPECT_FALSE(player->IsPlaying());
}

TEST_F(TimelinePlaying, ACallThatTurnsTheDirectorOffEndsTheSequenceThere) {
  director.AddComponent<Ender>();  // its "Ping" turns the director off
  ASSERT_TRUE(player->Play());
  EXPECT_FALSE(director.ActiveSelf());
  EXPECT_FALSE(player->IsPlaying());
  world.Frame(0.5f);
  EXPECT_EQ(Take(), (Lines{"Ping 0"}));
}

TEST_F(TimelinePlaying, ARefusedTimelineIsLoggedAndPlaysNothing) {
  LogCapture capture;
  player->timeline = "Bad";
  EXPECT_FALSE(player->Play());
  EXPECT_TRUE(capture.Contains(
      "Timeline refused: animation/timelines/Bad.json: /tracks/0/calls/0/time: a call outside the timeline"));
  world.Frame(0.1f);
  EXPECT_EQ(Take(), Lines{});
}

}  // namespace
}  // namespace engine
