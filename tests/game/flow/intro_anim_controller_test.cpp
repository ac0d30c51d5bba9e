// The intro: the director plays the arena's timeline while the actors wear the real fighters'
// bodies, and hands over when the round begins (or when the timeline ends it); bonus levels open
// without it.
#include "game/flow/intro_anim_controller.h"

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/camera_rig/camera_rig.h"
#include "engine/timeline/timeline_player.h"
#include "game/combat/combat_fixture.h"
#include "game/core/events.h"
#include "game/presentation/virtual_camera_target_setter.h"

namespace game {
namespace {

using testing::CombatTest;

// Runs the intro to its three outcomes: cut short when the round begins, played out by the
// timeline, or skipped on a bonus level. The tests make the fighters first, because an actor takes
// over a fighter's own child transforms and must hand those same children back. BuildIntro then
// puts the timeline and the director on one root, with the camera and the actors as children, and
// leaves the parts in the fixture's pointers for the checks. Turning the root on starts the intro;
// the root found inactive afterwards is the sign that it is over.
class IntroTest : public CombatTest {
 protected:
  // The intro as the arenas build it: the director with the timeline, its camera and two actors.
  void BuildIntro() {
    engine::GameObject& root = world.CreateObject("Intro");
    // Built switched off, so the components wake with their roles, targets and bindings already
    // set. The swapped bodies and the slowed time are checked right after the root goes on, with
    // no frame between.
    root.SetActive(false);
    auto& timeline = root.AddComponent<engine::TimelinePlayer>();
    timeline.timeline = "Intro/Ring";
    director = &root.AddComponent<IntroAnimController>();
    director->isDirector = true;
    engine::GameObject& cam = Child(root, "IntroCam");
    rig = &cam.AddComponent<engine::CameraRig>();
    rig->priority = 40;
    cam.AddComponent<VirtualCameraTargetSetter>().targetType = VirtualCameraTargetSetter::TargetType::PlayerHead;
    playerActor = &Actor(root, "IntroPlayer");
    playerActor->isPlayer = true;
    opponentActor = &Actor(root, "IntroOpponent");
    opponentActor->isOpponent = true;
    // An actor of neither side hides its object for the intro.
    hidden = &world.CreateObject("Banner");
    Actor(root, "BannerSwap").replaceWith = hidden;
    timeline.Bind("Camera", &cam);
    timeline.Bind("Player", &playerActor->gameObject());
    timeline.Bind("Opponent", &opponentActor->gameObject());
    intro = &root;
    root.SetActive(true);
  }
  engine::GameObject& Child(engine::GameObject& parent, const char* name) {
    engine::GameObject& o = world.CreateObject(name);
    o.transform().SetParent(&parent.transform(), false);
    return o;
  }
  IntroAnimController& Actor(engine::GameObject& parent, const char* name) {
    engine::GameObject& o = Child(parent, name);
    o.AddComponent<engine::Animator>().applyRootMotion = false;
    Child(o, "StandIn");  // the editor's stand-in body, dropped when the actor takes the real one
    return o.AddComponent<IntroAnimController>();
  }

  engine::GameObject* intro = nullptr;
  engine::GameObject* hidden = nullptr;
  IntroAnimController* director = nullptr;
  IntroAnimController* playerActor = nullptr;
  IntroAnimController* opponentActor = nullptr;
  engine::CameraRig* rig = nullptr;
};

TEST_F(IntroTest, TheActorsWearTheFightersBodiesUntilTheRoundBeginsAndGiveThemBack) {
  MakeFight(true);
  // Counted before the actors take the body. Were it zero, the later checks that the children left
  // and came back would hold without proving anything.
  const int playerChildren = player->transform().ChildCount();
  ASSERT_GT(playerChildren, 0);
  // Empties the log of what MakeFight raised, so the exact comparison after the first frame sees
  // the intro's events alone.
  log.Take();
  BuildIntro();
  EXPECT_FLOAT_EQ(world.time().timeScale, 0.9f) << "the intro runs a little slowed";
  EXPECT_EQ(playerActor->Wearing(), player);
  EXPECT_EQ(opponentActor->Wearing(), opponent);
  EXPECT_EQ(player->transform().ChildCount(), 0);
  EXPECT_EQ(playerActor->transform().ChildCount(), playerChildren) << "the stand-in went, the body came";
  EXPECT_FALSE(player->animator->Enabled());
  EXPECT_FALSE(hidden->ActiveSelf());
  EXPECT_NEAR(glm::distance(opponentActor->transform().Position(), opponent->transform().Position()), 0.0f, 1e-4f)
      << "each actor stands where its fighter stands";

  Frames(1);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"TimeLineBegin:0"}));
  EXPECT_TRUE(intro->GetComponent<engine::TimelinePlayer>()->IsPlaying());
  EXPECT_EQ(rig->follow.Get(), &player->animator->GetBoneTransform(engine::HumanBone::Head)->gameObject());
  Frames(30);
  // The timeline moves the body on the actor: a child moved now keeps that local pose going home.
  engine::Transform* rigRoot = playerActor->transform().GetChild(0);
  rigRoot->SetLocalPosition({0.0f, 0.02f, 0.03f});

  Events::RoundBegin(0);
  // No frame runs after the event, so the whole hand-over happens inside it; the order shows the
  // round's beginning bringing on the timeline's end.
  EXPECT_EQ(log.Only({"RoundBegin", "TimeLineEnded"}), (std::vector<std::string>{"RoundBegin:0", "TimeLineEnded:0"}));
  EXPECT_FALSE(intro->ActiveSelf());
  EXPECT_FALSE(rig->IsLive());
  EXPECT_EQ(player->transform().ChildCount(), playerChildren);
  EXPECT_EQ(rigRoot->Parent(), &player->transform());
  EXPECT_NEAR(glm::distance(rigRoot->LocalPosition(), engine::Vec3(0.0f, 0.02f, 0.03f)), 0.0f, 1e-5f);
  EXPECT_TRUE(player->animator->Enabled());
  EXPECT_TRUE(opponent->animator->Enabled());
  EXPECT_TRUE(hidden->ActiveSelf());
  Events::RoundBegin(0);
  EXPECT_EQ(log.Count("TimeLineEnded"), 1) << "ended once";
}

TEST_F(IntroTest, LeftAloneTheTimelineEndsTheIntroAfterItsSlowMotion) {
  MakeFight(true);
  BuildIntro();
  float slowest = 1.0f;
  const bool ended = RunUntil(
      [&] {
        // The condition doubles as a sampler: slowest starts at 1.0, keeps the lowest pace seen
        // while waiting, and must end below 0.7, well under the intro's usual 0.9.
        slowest = std::min(slowest, world.time().timeScale);
        return !intro->ActiveSelf();
      },
      10.0f);
  ASSERT_TRUE(ended);
  EXPECT_GE(world.time().time, 4.8 - 0.05) << "the whole timeline played";
  EXPECT_LT(slowest, 0.7f) << "the opponent's taunt in slow motion";
  EXPECT_NEAR(world.time().timeScale, 0.9f, 0.02f) << "and back to the intro's pace";
  EXPECT_EQ(log.Count("TimeLineEnded"), 1);
  EXPECT_EQ(log.Count("RoundBegin"), 0) << "the round still waits for its touch";
  EXPECT_EQ(playerActor->Wearing(), nullptr);
  EXPECT_TRUE(player->animator->Enabled());
}

TEST_F(IntroTest, BonusLevelsOpenWithoutTheIntro) {
  MakeFight(true);
  for (int level : {4, 8}) {
    SCOPED_TRACE(level);
    testing::SetProgressLevel(level);
    log.Take();
    // The world and its fighters serve both levels, so the pace is put back to 1.0 first; the
    // check below then shows that this pass left it alone.
    world.time().timeScale = 1.0f;
    BuildIntro();
    Frames(2);
    EXPECT_EQ(log.Count("TimeLineBegin"), 0);
    EXPECT_FALSE(intro->ActiveSelf());
    EXPECT_EQ(playerActor->Wearing(), nullptr);
    EXPECT_TRUE(player->animator->Enabled());
    EXPECT_TRUE(hidden->ActiveSelf());
    EXPECT_FLOAT_EQ(world.time().timeScale, 1.0f);
    // Taken away, with a frame to let it go, so that level 8 is not tested with level 4's intro
    // still in the world.
    world.Destroy(*intro);
    Frames(1);
  }
}

}  // namespace
}  // namespace game
