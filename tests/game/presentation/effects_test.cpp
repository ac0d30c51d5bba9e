// The fight's effects on the real fighters and the real effect content: every trigger event starts
// its effect and only its own, effects end and play again without allocating, a round reset leaves
// nothing running and nothing behind, the spark sits between the blow and the body, the light flash
// keeps its levels, the boss and boost effects keep to their fights, and the items' own effects keep
// to their side's weapon blows.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "game/combat/combat_fixture.h"
#include "game/combat/fighter_data.h"
#include "game/core/events.h"
#include "game/flow/level_selector.h"
#include "game/presentation/fight_effects.h"
#include "game/presentation/particle_trigger.h"
#include "game/shop/equipment_placer.h"
#include "game/ui/ui_controller.h"
#include "support/alloc_counter.h"

namespace game {
namespace {

using engine::HumanBone;
using engine::Vec3;

// Plays the effect content against two real fighters and reads back which particle systems run,
// where they sit and what they leave behind. EffectsTest builds level parent, fight and effects in
// that order and indexes the triggers by object name; T and P look them up there, while effects
// that come with an equipped item are found through ItemEffect. The tests set the fighters' state
// first and then raise an event, because the triggers read that state as the event arrives. Frames
// are run where an effect has a delay, has to die out or follows a bone.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Holds the level's parent, the effects under it and a map of raw pointers to their triggers. The
// map is filled once in the constructor, so it does not list what an item brings along later.
class EffectsTest : public testing::CombatTest {
 protected:
  EffectsTest() {
    testing::UseDefaultSettings();
    testing::SetProgressLevel(1);
    statics = &world.CreateObject("LevelStatics");
    // Published before the effects exist, since this is the parent to which they return when they
    // leave a fighter's bone.
    LevelSelector::LevelStaticParent = statics;
    MakeFight(true);
    root = world.Instantiate("Effects/Effects", &statics->transform());
    std::vector<ParticleTrigger*> all;
    statics->GetComponentsInChildren(all, true);
    // Keyed by object name, so the names in the effect content must be unique: a second trigger of
    // the same name would replace the first in the map.
    for (ParticleTrigger* t : all) triggers[t->gameObject().Name()] = t;
    Frames(1);  // their first frame: targets and sides
  }

  ParticleTrigger& T(const std::string& name) {
    ParticleTrigger* t = triggers[name];
    EXPECT_TRUE(t) << name;
    return *t;
  }
  engine::ParticleSystem& P(const std::string& name) { return *T(name).particleSystem.Get(); }
  template <class C>
  C& Find(const char* name) {
    engine::GameObject* o = world.Find(name);
    EXPECT_TRUE(o) << name;
    return *o->GetComponent<C>();
  }
  Vec3 BonePosition(FighterController* f, HumanBone bone) { return f->animator->GetBoneTransform(bone)->Position(); }
  // The names come out in the map's alphabetical order, so expected lists must be written that way
  // too: PlayerHeavySpark before PlayerHitSpark. The test of t passes over the null entry that a
  // lookup of an unknown name creates.
  std::vector<std::string> Playing() {
    std::vector<std::string> out;
    for (auto& [name, t] : triggers)
      if (t && t->particleSystem && t->particleSystem->IsPlaying()) out.push_back(name);
    return out;
  }
  EquipmentPlacer* Equip(const std::string& item, TargetType side) {
    engine::GameObject* o = world.Instantiate("Equipment/" + item);
    EquipmentPlacer* e = o->GetComponent<EquipmentPlacer>();
    // The side is written before the component is enabled, and the frame afterwards gives the
    // item's effect time to move under the level's parent, where ItemEffect searches.
    e->target = side;
    e->SetEnabled(true);
    Frames(1);
    return e;
  }
  // The item's effect, which has left the item for the level's parent by now.
  ParticleTrigger* ItemEffect(const EquipmentPlacer& item) {
    // Tells the items' effects apart by connectTo, which still points at the item after the effect
    // has left it. The result is null when no effect under the level's parent belongs to this
    // item.
    std::vector<ParticleTrigger*> all;
    statics->GetComponentsInChildren(all, true);
    for (ParticleTrigger* t : all)
      if (t->connectTo.Get() == &item.gameObject()) return t;
    return nullptr;
  }

  engine::GameObject* statics = nullptr;
  engine::GameObject* root = nullptr;
  std::map<std::string, ParticleTrigger*> triggers;
};

TEST_F(EffectsTest, EachTriggerEventStartsItsOwnEffectsAndNoOther) {
  struct Case {
    EventName event;
    int argument;
    bool weaponBlow;
    std::vector<std::string> plays;
  };
  const Case cases[] = {
      {EventName::PlayerHit, 0, false, {"PlayerHitSpark"}},
      {EventName::PlayerHit, 1, false, {"PlayerHitSpark"}},
      {EventName::PlayerHit, 2, false, {"PlayerHeavySpark", "PlayerHitSpark"}},  // the combo's third blow
      {EventName::PlayerHit, 2, true, {"PlayerHeavySpark"}},  // a weapon blow: the body spark keeps quiet
      {EventName::OpponentHit, 1, false, {"OpponentHitSpark"}},
      {EventName::FinishHim, 0, false, {"OpponentStun"}},
      {EventName::PlayerLost, 1, false, {"PlayerStun"}},
      {EventName::PlayerTired, 0, false, {"PlayerTiredDrops"}},
      {EventName::PlayerTiredAlert, 0, false, {"PlayerTiredDrops"}},
      {EventName::PlayerGuardAnimBegin, 0, false, {"PlayerGuardShield"}},
      {EventName::PowerBoostUse, 0, false, {"PlayerBoostBurst"}},
      {EventName::HealUp, 0, false, {"PlayerHealUp"}},
      {EventName::PlayerWin, 1, false, {"KnockOutBurst"}},
      {EventName::RoundBegin, 0, false, {}},  // the boss effects: not against an ordinary opponent
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.event) + " " + std::to_string(c.argument) + (c.weaponBlow ? " (weapon)" : ""));
    // Clears the last case away in two parts: Stop undoes the trigger's own state, and
    // StopAndClear removes particles still alive, which would otherwise show up in Playing.
    for (auto& [name, t] : triggers) t->Stop(0), t->particleSystem->StopAndClear();
    // Set on both fighters, because the event decides which of them is the striker.
    for (auto* f : {player, opponent}) f->hitWithEquipment = c.weaponBlow;
    Events::Find(c.event)->Invoke(c.argument);
    // At sixty frames a second, three frames are 0.05 seconds, past the 0.02 the burst waits.
    Frames(3);  // the boost's burst waits two hundredths of a second
    EXPECT_EQ(Playing(), c.plays);
    for (const std::string& name : c.plays) EXPECT_TRUE(T(name).played) << name;
  }
}

TEST_F(EffectsTest, EffectsEndAndPlayAgainWithoutAllocating) {
  engine::ParticleSystem& spark = P("PlayerHitSpark");
  Events::PlayerHit(0);
  Frames(1);
  EXPECT_GT(spark.ParticleCount(), 10);
  // Waits for the first spark to end, so that the next blow is a true replay and not an addition
  // to a running effect.
  ASSERT_TRUE(RunUntil([&] { return !spark.IsPlaying(); }, 2.0f)) << "a one-shot spark dies out";
  // The second time round every effect has its room already: a blow and its frames allocate nothing.
  Events::PlayerHit(2);
  Events::OpponentHit(1);
  Frames(30);
  // Must come before the count is taken: the log's strings would be counted as allocations of the
  // effects.
  IntEvent::SetObserver(nullptr, nullptr);  // the fixture's event log writes a line per raise
  const size_t before = testsupport::AllocationCount();
  Events::PlayerHit(2);
  Events::OpponentHit(1);
  Frames(5);
  EXPECT_EQ(testsupport::AllocationCount() - before, 0u);
  // Without these two checks a blow that started nothing would also pass as free of allocations.
  EXPECT_GT(spark.ParticleCount(), 10);
  EXPECT_GT(P("OpponentHitSpark").ParticleCount(), 10);
}

TEST_F(EffectsTest, ARoundResetStopsEveryEffectAndLeavesNothingBehind) {
  // Every object under the level's parent, at any depth.
  std::function<size_t(const engine::Transform&)> count = [&](const engine::Transform& t) {
    // Counts the node itself and then its children, so a parent with two leaves gives 3. The
    // lambda calls itself, which is why it is held in a std::function and not in an auto variable.
    size_t n = 1;
    for (const engine::Transform* c : t.Children()) n += count(*c);
    return n;
  };
  auto objects = [&] { return count(statics->transform()); };
  // Taken before any effect has played, so the comparison at the end notices both an object left
  // behind and one lost.
  const size_t objectsBefore = objects();
  Events::FinishHim(0);
  Events::PlayerGuardAnimBegin(0);
  Events::PlayerHit(2);
  Frames(2);
  // The stars hang over the opponent's head while they play.
  engine::Transform& stun = T("OpponentStun").transform();
  EXPECT_EQ(stun.Parent(), opponent->animator->GetBoneTransform(HumanBone::Head));
  ExpectNear(stun.LocalPosition(), Vec3(0.0f, 0.52f, 0.05f));
  ASSERT_FALSE(Playing().empty());

  Events::OpponentLost(1);
  // The win starts the knock-out burst as well, so the reset has one more effect to bring to an
  // end.
  Events::PlayerWin(1);
  testing::ResetRound(false);
  EXPECT_EQ(stun.Parent(), &statics->transform()) << "off the head before the opponent can be replaced";
  EXPECT_FALSE(T("OpponentStun").played);
  EXPECT_FALSE(T("PlayerGuardShield").played);
  EXPECT_EQ(P("OpponentStun").ParticleCount(), 0) << "the stars go at once";
  // Three seconds of frames for particles already in the air to die out; the stars are checked
  // before this, since they must vanish with the reset itself.
  Frames(int(3.0f * 60));
  EXPECT_EQ(Playing(), std::vector<std::string>{});
  EXPECT_EQ(objects(), objectsBefore);
}

TEST_F(EffectsTest, StopBeforePlayChangesNothingAndTheSwapIsUndoneOnce) {
  engine::GameObject& fx = world.CreateObject("Swap");
  fx.SetActive(false);
  engine::GameObject& shown = world.CreateObject("Shown");
  engine::GameObject& hidden = world.CreateObject("Hidden");
  hidden.SetActive(false);
  auto& onMesh = shown.AddComponent<engine::MeshRenderer>();
  auto& offMesh = shown.AddComponent<engine::MeshRenderer>();
  offMesh.SetEnabled(false);
  fx.AddComponent<engine::ParticleSystem>().playOnAwake = false;
  auto& t = fx.AddComponent<ParticleTrigger>();
  t.playParticleOn = {EventName::PlayerHit};
  t.stopParticleOn = {EventName::RoundReset};
  t.checkIndexMatch = true;
  // The index holds back the start alone: PlayerHit(1) is ignored and PlayerHit(2) plays, yet
  // RoundReset(1) stops the effect although 1 is not 2.
  t.checkIndex = 2;
  // The four lists cover both directions for objects and for meshes. Each entry starts in the
  // state opposite to the one that playing gives it, so a list that was not applied shows up.
  t.hideObjects = {&shown};
  t.enableObjects = {&hidden};
  t.meshes = {&onMesh};
  t.enableMeshes = {&offMesh};
  fx.SetActive(true);
  Frames(1);
  // The order is shown, hidden, onMesh, offMesh, played; the two expected vectors below are exact
  // opposites, so a play or a stop must flip all five.
  auto state = [&] {
    return std::vector<bool>{shown.ActiveSelf(), hidden.ActiveSelf(), onMesh.Enabled(), offMesh.Enabled(), t.played};
  };
  const std::vector<bool> idle{true, false, true, false, false};
  const std::vector<bool> playing{false, true, false, true, true};
  Events::RoundReset(1);
  EXPECT_EQ(state(), idle);
  Events::PlayerHit(1);  // not the step it waits for
  EXPECT_EQ(state(), idle);
  Events::PlayerHit(2);
  EXPECT_EQ(state(), playing);
  Events::RoundReset(1);
  EXPECT_EQ(state(), idle);
  Events::RoundReset(1);
  EXPECT_EQ(state(), idle);
}

TEST_F(EffectsTest, TheSparkSitsTwoThirdsOfTheWayFromTheBlowToTheStruckBodyPart) {
  ParticleTrigger& spark = T("PlayerHitSpark");
  player->hitWithEquipment = false;
  player->hitWith = HumanBone::RightHand;
  // Read once for the three body blows: no frame runs between them, so the pose, and with it the
  // fist, stays where it is.
  const Vec3 fist = BonePosition(player, HumanBone::RightHand);
  opponent->hitReact = HitReact::Kafa;  // a blow to the head: the neck
  Events::PlayerHit(0);
  // The sum is scaled by 0.333 and not by an exact third, and the tolerance is fine enough to
  // tell. With a fist at height 1.2 and a neck at 1.5, (1.2 + 3.0) * 0.333 gives 1.3986 and not
  // 1.4, a gap of 0.0014 against an allowed 0.0001.
  ExpectNear(spark.transform().Position(), (fist + 2.0f * BonePosition(opponent, HumanBone::Neck)) * 0.333f);
  opponent->hitReact = HitReact::SagAlt;  // the right shin
  Events::PlayerHit(0);
  ExpectNear(spark.transform().Position(), (fist + 2.0f * BonePosition(opponent, HumanBone::RightLowerLeg)) * 0.333f);
  // The fighters have no upper-chest bone: the spark stays on the fist.
  opponent->hitReact = HitReact::Tepeden;
  Events::PlayerHit(0);
  ExpectNear(spark.transform().Position(), fist);

  // A weapon blow starts at the item's particle point and ...
  EquipmentPlacer* bat = Equip("Bat", TargetType::Player);
  ParticleTrigger* batFx = ItemEffect(*bat);
  ASSERT_TRUE(batFx);
  EXPECT_EQ(batFx->transform().Parent(), &statics->transform());
  EXPECT_TRUE(batFx->isPlayer);
  player->hitWithEquipment = true;
  // The struck part is again the one without a bone, so nothing pulls the spark towards the body
  // and it can be compared with the item's point directly.
  opponent->hitReact = HitReact::Tepeden;
  Events::PlayerHit(0);
  ExpectNear(batFx->transform().Position(), bat->particlePoint->transform().Position());
  EXPECT_TRUE(batFx->played);
}

TEST_F(EffectsTest, AnItemsEffectKeepsToItsSidesWeaponBlowsAndGoesWithTheItem) {
  EquipmentPlacer* pan = Equip("Pan", TargetType::Opponent);
  ParticleTrigger* fx = ItemEffect(*pan);
  ASSERT_TRUE(fx);
  EXPECT_FALSE(fx->isPlayer);
  // With both fighters marked as using a weapon, the side is the one thing left that can keep this
  // effect quiet at the player's blow.
  player->hitWithEquipment = true;
  opponent->hitWithEquipment = true;
  Events::PlayerHit(0);  // the player's blow: not this item's
  EXPECT_FALSE(fx->played);
  opponent->hitWithEquipment = false;
  Events::OpponentHit(0);  // the opponent's body blow
  EXPECT_FALSE(fx->played);
  opponent->hitWithEquipment = true;
  Events::OpponentHit(0);
  EXPECT_TRUE(fx->played);

  // The item goes (a scene change); its effect follows once its bits have settled.
  engine::Handle<ParticleTrigger> kept = fx;
  world.Destroy(pan->gameObject());
  Frames(1);
  EXPECT_TRUE(kept) << "still throwing its bits";
  ASSERT_TRUE(RunUntil([&] { return !kept; }, 2.0f));
}

TEST_F(EffectsTest, TheLightFlashesOnStrongHitsFromLevelFourAndOnEveryBoost) {
  engine::RenderSettings& s = engine::RenderSettingsOf(world);
  s.ambientSkyColor = {0.2f, 0.3f, 0.4f, 1.0f};
  s.ambientIntensity = 0.7f;
  s.fogColor = {0.5f, 0.5f, 0.6f, 1.0f};
  auto& flash = *root->GetComponent<EnvironmentHitEfffect>();
  // Has to follow the colours set above: the flash returns to what it stored here, and the copy in
  // defaults is taken to compare with that.
  Events::SceneChanged(0);  // takes the scene's light as it is
  const engine::RenderSettings defaults = s;
  struct Case {
    int level;
    EventName event;
    int step;
    float hitRate;
    bool flashes;
  };
  // The pairs bracket the rule. At level 4 the player's step 1 stays dark at a rate of 0.5 and
  // flashes at 0.85, while step 0 flashes even at 0.1; the opponent's step 0 at level 5 needs more
  // than 0.5. At level 3 a full rate of 1.0 does nothing, and the boost flashes at level 1 with a
  // rate of 0.
  const Case cases[] = {
      {3, EventName::PlayerHit, 0, 1.0f, false},    {4, EventName::PlayerHit, 0, 0.1f, true},
      {4, EventName::PlayerHit, 1, 0.5f, false},    {4, EventName::PlayerHit, 1, 0.85f, true},
      {5, EventName::OpponentHit, 0, 0.5f, false},  {5, EventName::OpponentHit, 0, 0.9f, true},
      {1, EventName::PowerBoostUse, 0, 0.0f, true}, {3, EventName::OpponentHit, 0, 1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.event) + " at level " + std::to_string(c.level));
    testing::SetProgressLevel(c.level);
    player->hitRate = opponent->hitRate = c.hitRate;
    Events::Find(c.event)->Invoke(c.step);
    Frames(2);
    EXPECT_EQ(flash.IsFlashing(), c.flashes);
    if (c.flashes) {
      EXPECT_GT(s.ambientSkyColor.r, 0.6f) << "near white";
      EXPECT_LT(s.fogColor.r, 0.45f) << "fog towards black";
    }
    // With the two frames before, 27 frames or 0.45 seconds have passed since the event.
    Frames(25);  // a third of a second and some
    EXPECT_FALSE(flash.IsFlashing());
    // Compared exactly, not nearly: the stored values themselves must come back, or small errors
    // would add up from flash to flash.
    EXPECT_EQ(s.ambientSkyColor, defaults.ambientSkyColor);
    EXPECT_EQ(s.ambientIntensity, defaults.ambientIntensity);
    EXPECT_EQ(s.fogColor, defaults.fogColor);
  }
}

TEST_F(EffectsTest, BossEffectsBurnOnThePlayerInBossFightsOnly) {
  auto& hand = Find<HandParticle>("BossHand");
  engine::ParticleSystem& handFx = *hand.GetComponent<engine::ParticleSystem>();
  engine::ParticleSystem& powerFx = *Find<PowerParticle>("BossPower").GetComponent<engine::ParticleSystem>();
  // The ordinary opponent comes first, so that a silent boss effect is seen before isBoss is set
  // and the same event starts it.
  Events::RoundBegin(0);
  Events::PlayerWin(1);
  Frames(1);
  EXPECT_FALSE(handFx.IsPlaying());
  EXPECT_FALSE(powerFx.IsPlaying());

  opponent->isBoss = true;
  Events::RoundBegin(0);
  // Read before a frame runs, so the power effect is placed inside the event; the hand's parent is
  // checked one frame later.
  ExpectNear(Find<PowerParticle>("BossPower").transform().Position(), player->transform().Position());
  Frames(1);
  EXPECT_EQ(hand.transform().Parent(), player->animator->GetBoneTransform(HumanBone::RightHand));
  EXPECT_TRUE(handFx.IsEmitting());
  EXPECT_TRUE(powerFx.IsPlaying());
  Events::PlayerLost(1);
  EXPECT_EQ(hand.transform().Parent(), &statics->transform()) << "off the fist, which may be replaced";
  // Asks about emission and not about playing, because particles already thrown may outlive the
  // order to stop.
  EXPECT_FALSE(handFx.IsEmitting());
}

TEST_F(EffectsTest, TheBoostsBurstSoundsAtAPitchNearItsOwn) {
  engine::AudioSource& chime = *T("PlayerBoostBurst").GetComponent<engine::AudioSource>();
  Events::PowerBoostUse(0);
  EXPECT_FALSE(chime.IsPlaying()) << "it waits with the burst for the light's flash";
  Frames(3);
  EXPECT_TRUE(chime.IsPlaying());
  EXPECT_GE(chime.pitch, 0.95f);
  EXPECT_LE(chime.pitch, 1.05f);
}

TEST_F(EffectsTest, BoostDustFollowsEachFootOnTheGroundWhileTheBoostRuns) {
  auto& left = Find<FighterFeetParticle>("FeetDustLeft");
  engine::ParticleSystem& dust = *left.GetComponent<engine::ParticleSystem>();
  Frames(2);
  EXPECT_FALSE(dust.IsPlaying());
  // No event goes with this flag: the dust notices it by looking at the fighter's data as frames
  // run, and the same holds when it is cleared.
  player->fighterData->usingPowerBoost = true;
  Frames(2);
  EXPECT_TRUE(left.isPlaying);
  EXPECT_TRUE(dust.IsEmitting());
  const Vec3 toes = BonePosition(player, HumanBone::LeftToes);
  EXPECT_NEAR(left.transform().Position().x, toes.x, 0.05f);
  // The height is taken from the player's own position plus 0.02, not from the toes, so the dust
  // stays at the ground when the foot lifts.
  EXPECT_NEAR(left.transform().Position().y, player->transform().Position().y + 0.02f, 1e-4f);
  player->fighterData->usingPowerBoost = false;
  Frames(1);
  EXPECT_FALSE(left.isPlaying);
  EXPECT_FALSE(dust.IsEmitting());
}

TEST_F(EffectsTest, ANonHumanoidGetsNoStarsAndNoLosingKnockOutSign) {
  opponent->isNotHumanoid = true;
  Events::FinishHim(0);
  // The effect is parked at height 500, far from the fight, instead of being hung on the
  // opponent's head.
  ExpectNear(T("OpponentStun").transform().Position(), Vec3(0.0f, 500.0f, 0.0f));

  // The knock-out sign: hidden until the screen controller plays it.
  engine::GameObject& sign = world.CreateObject("KOSign");
  auto& ko = sign.AddComponent<KOParent>();
  EXPECT_FALSE(sign.ActiveSelf());
  engine::GameObject& screens = world.CreateObject("UIController");
  // Kept switched off: the test calls the controller's methods directly and needs nothing but its
  // link to the sign.
  screens.SetActive(false);
  auto& ui = screens.AddComponent<UIController>();
  ui.kOParent = &ko;
  ui.PlayLoseKoAnim(1);
  EXPECT_FALSE(sign.ActiveSelf()) << "a target that is no fighter knocks nobody out";
  // This call shows the sign although the opponent is still marked as no humanoid; the flag
  // matters to PlayLoseKoAnim alone.
  ui.PlayKOAnim(1);
  EXPECT_TRUE(sign.ActiveSelf());
  ui.HideKOAnim(0);
  EXPECT_FALSE(sign.ActiveSelf());
  opponent->isNotHumanoid = false;
  // The same call as before with the flag cleared now shows the sign, which proves that the flag
  // had held it back.
  ui.PlayLoseKoAnim(1);
  EXPECT_TRUE(sign.ActiveSelf());
}

}  // namespace
}  // namespace game
