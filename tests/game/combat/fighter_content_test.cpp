// The fighters' content: both templates build, their rigs have every bone the clips move, the state
// machine has a reaction for every HitReact value, and every attack clip announces its blows before
// they land and steps the fighter forward.
#include <set>

#include "combat_fixture.h"
#include "engine/animation/animation_system.h"
#include "engine/animation/animator.h"
#include "engine/render/mesh_renderer.h"
#include "game/combat/fight_anim_state.h"
#include "game/combat/fighter_data.h"
#include "game/core/events.h"

namespace game {
namespace {

using testing::CombatTest;

// Loads the fighter assets and plays them, so that a clip, a rig or a transition edited on its own
// is caught when it stops fitting the rest. The early tests read the controller's layer 0 or step
// the animator a few frames. The last one runs whole combos, feeding inputs through ComboPredictor
// and Events while a ReachProbe listens to the hit event. Bones are matched by enum value, states
// and clip events by name, so a rename on one side breaks a test here.
class FighterContentTest : public CombatTest {
 protected:
  FighterController* Spawn(const char* path) {
    engine::GameObject* o = world.Instantiate(path);
    return o ? o->GetComponent<FighterController>() : nullptr;
  }
};

TEST_F(FighterContentTest, BothTemplatesBuildWithEveryBoneAndTheirOwnLook) {
  FighterController* p = Spawn("PlayerPrefab/p0");
  FighterController* o = Spawn("OpponentPrefab/o1");
  ASSERT_TRUE(p && o);
  EXPECT_FALSE(p->isOpponent);
  EXPECT_TRUE(o->isOpponent);
  EXPECT_TRUE(p->GetComponent<FighterData>());
  EXPECT_FALSE(p->punchAndKickSounds.empty());

  std::set<engine::HumanBone> keyed;
  const engine::AnimatorController* controller = p->animator->Controller();
  ASSERT_TRUE(controller);
  for (const engine::StateDef& s : controller->layers[0].states)
    for (const engine::MotionDef& m : s.motions)
      for (const engine::TransformTrack& t : m.clip->tracks)
        if (t.bone != engine::HumanBone::None) keyed.insert(t.bone);
  // A floor on the set keeps the loop below meaningful: with no keyed bones it would check nothing
  // and pass.
  EXPECT_GE(keyed.size(), 15u);
  for (FighterController* fc : {p, o})
    for (engine::HumanBone bone : keyed)
      EXPECT_TRUE(fc->animator->GetBoneTransform(bone)) << engine::HumanBoneName(bone);

  // The two read apart at a glance: different shirts.
  auto chest = [](FighterController* fc) -> engine::Color {
    return fc->animator->GetBoneTransform(engine::HumanBone::Chest)
        ->gameObject()
        .GetComponent<engine::MeshRenderer>()
        ->color;
  };
  EXPECT_FALSE(chest(p) == chest(o));
}

TEST_F(FighterContentTest, EveryReactionHasItsState) {
  MakeFight();
  struct Case {
    int index;
    float koType;
    const char* state;
  };
  // Index -1 covers both knock-outs, and the KoType float picks between them: 0 leads to
  // KnockOutA, 1 to KnockOutB.
  std::vector<Case> cases = {{-2, 0, "Block"}, {-1, 0, "KnockOutA"}, {-1, 1, "KnockOutB"}};
  for (int v = 0; v <= 9; ++v) cases.push_back({v, 0, nullptr});
  for (const Case& c : cases) {
    const std::string want = c.state ? c.state : std::string("React") + HitReactName(HitReact(c.index));
    SCOPED_TRACE(want);
    // Each case starts again from Idle; otherwise a reaction left over from the case before could
    // still be playing when the states are read.
    player->animator->Play("Idle", 0, 0.0f);
    Frames(2);
    player->animator->SetFloat("KoType", c.koType);
    player->animator->SetInteger("GetHitIndex", c.index);
    player->animator->SetTrigger("GetHit");
    Frames(2);
    // Two frames after the trigger the animator may still be fading into the reaction or may have
    // arrived, so either slot may hold the name.
    const engine::AnimatorStateInfo next = player->animator->GetNextAnimatorStateInfo(0);
    const engine::AnimatorStateInfo now = player->animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(next.IsName(want) || now.IsName(want));
  }
}

TEST_F(FighterContentTest, AttackClipsAnnounceTheirBlowsAndStepIn) {
  auto& animation = world.GetSystem<engine::AnimationSystem>();
  auto controller = animation.Controller(world.resources(), "Fighter");
  ASSERT_TRUE(controller);
  int attacks = 0;
  for (const engine::StateDef& s : controller->layers[0].states) {
    const bool attack = std::any_of(s.behaviours.begin(), s.behaviours.end(), [](const engine::BehaviourDef& b) {
      return b.type && b.type->name == "FightAnimState";
    });
    if (!attack) continue;
    ++attacks;
    SCOPED_TRACE(s.name);
    ASSERT_EQ(s.motions.size(), 1u);
    const engine::AnimationClip& clip = *s.motions[0].clip;
    int announced = 0, landed = 0;
    for (const engine::AnimationEvent& e : clip.events) {
      if (e.operation == "HitMoment") ++announced;
      if (e.operation == "HitNow" || e.operation == "NoHit") {
        // Each blow, NoHit included, needs exactly one HitMoment of its own before it. HitMoment
        // then HitNow compares 1 with 0 + 1 and passes; a second HitNow straight after compares 1
        // with 1 + 1 and fails.
        EXPECT_EQ(announced, landed + 1) << "a blow at " << e.time << " was not announced";
        ++landed;
      }
    }
    EXPECT_GE(landed, 1);
    EXPECT_GT(clip.RootMotionBetween(0.0, 1.0).position.z, 0.05f) << "the attack steps in";
  }
  // Two inputs over one, two or three presses give 2 + 4 + 8 = 14 paths, and the finishing attack
  // makes 15.
  EXPECT_EQ(attacks, 15) << "fourteen combo paths and the finishing attack";
}

// Where each blow lands: at every HitNow the striking bone is measured against the opponent's body.
struct ReachProbe {
  FighterController* attacker = nullptr;
  FighterController* target = nullptr;
  std::vector<float> gaps;
  void Hit(int) {
    engine::Transform* fist = attacker->animator->GetBoneTransform(attacker->hitWith);
    // Bones the rig lacks are skipped. If none were found, 1e9 would be recorded and fail the
    // reach limit in the test.
    float best = 1e9f;
    for (engine::HumanBone b :
         {engine::HumanBone::Head, engine::HumanBone::Chest, engine::HumanBone::Spine, engine::HumanBone::Hips,
          engine::HumanBone::LeftUpperLeg, engine::HumanBone::RightUpperLeg, engine::HumanBone::LeftLowerLeg,
          engine::HumanBone::RightLowerLeg})
      if (engine::Transform* t = target->animator->GetBoneTransform(b))
        best = std::min(best, glm::distance(fist->Position(), t->Position()));
    gaps.push_back(best);
  }
};

TEST_F(FighterContentTest, BlowsConnectAndTheFightersKeepTheirDistance) {
  MakeFight(true);
  for (bool opponentAttacks : {false, true}) {
    SCOPED_TRACE(opponentAttacks ? "the opponent's combos" : "the player's combos");
    FighterController* attacker = opponentAttacks ? opponent : player;
    FighterController* target = opponentAttacks ? player : opponent;
    ReachProbe probe{attacker, target, {}};
    const EventName hit = opponentAttacks ? EventName::OpponentHit : EventName::PlayerHit;
    Events::AddEvent(hit, IntAction::Of<&ReachProbe::Hit>(&probe));
    // Enough health that none of the eight combos brings the target to the finishing phase or a
    // knock-out, which would cut the exchange short.
    target->GetComponent<FighterData>()->attributes.healthCurrent = 1e6f;
    const float startDistance = attacker->DistanceTravelled();
    float minGap = 1e9f, maxGap = 0.0f;
    for (int a = 1; a <= 2; ++a)
      for (int b = 1; b <= 2; ++b)
        for (int c = 1; c <= 2; ++c) {
          // Restored before every combo, because the fatigue gate refuses a tired attacker and its
          // inputs would land no blows.
          attacker->moveCondition = 1.0f;
          ASSERT_TRUE(RunUntil(
              [&] {
                return attacker->animator->GetCurrentAnimatorStateInfo(0).IsName("Idle") &&
                       !attacker->animator->IsInTransition(0);
              },
              4.0f));
          // Drops inputs still queued from the previous combo; a leftover one would change the
          // path a, b, c under test.
          ComboPredictor::ResetStatics();
          for (int input : {a, b, c}) {
            if (opponentAttacks) {
              ComboPredictor::OpponentGoFor(input);
              Events::OpponentInputDecided(input);
            } else {
              ComboPredictor::PlayerGoFor(input);
              Events::PlayerInputDecided(input);
            }
            for (int f = 0; f < 12; ++f) {
              Frames(1);
              const float gap = glm::distance(player->transform().Position(), opponent->transform().Position());
              minGap = std::min(minGap, gap);
              maxGap = std::max(maxGap, gap);
            }
          }
        }
    // Eight combos with two blows each on average make 16. The minimum also stops the loop below
    // from passing on an empty list.
    ASSERT_GE(probe.gaps.size(), 16u);
    for (float g : probe.gaps) EXPECT_LT(g, 0.45f) << "a blow landed in the air";
    EXPECT_GT(minGap, 0.55f) << "the fighters ran into each other";
    EXPECT_LT(maxGap, 2.0f) << "the fighters drifted apart";
    EXPECT_GT(std::abs(attacker->DistanceTravelled() - startDistance), 0.1f) << "root motion moves them along the path";
    // The subscription holds the address of a probe that lives for one iteration, so it has to go
    // before the probe does.
    Events::RemoveEvent(hit, IntAction::Of<&ReachProbe::Hit>(&probe));
  }
}

}  // namespace
}  // namespace game
