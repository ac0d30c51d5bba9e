// The order of component moments, including changes made from inside another component's moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/core/world_internals.h"

namespace engine {
namespace {

std::vector<std::string>* gLog = nullptr;

// Records every moment as "<name>.<moment>" and runs optional hooks from inside moments.
struct Probe : Component {
  std::string name = "?";
  std::function<void(Probe&)> onCreate, onEnable, onUpdate, onDisable;
  void Note(const char* moment) {
    if (gLog) gLog->push_back(name + "." + moment);
  }
  void OnCreate() override {
    Note("create");
    if (onCreate) onCreate(*this);
  }
  void OnEnable() override {
    Note("enable");
    if (onEnable) onEnable(*this);
  }
  void OnStart() override { Note("start"); }
  void OnUpdate() override {
    Note("update");
    if (onUpdate) onUpdate(*this);
  }
  void OnLateUpdate() override { Note("late"); }
  void OnDisable() override {
    Note("disable");
    if (onDisable) onDisable(*this);
  }
  void OnDestroy() override { Note("destroy"); }
};

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { gLog = &log; }
  void TearDown() override { gLog = nullptr; }
  Probe& Add(GameObject& o, const std::string& name) {
    auto& p = o.AddComponent<Probe>();
    p.name = name;
    return p;
  }
  std::vector<std::string> Take() { return std::exchange(log, {}); }

  World world;
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(Lifecycle, AddingToAnActiveObjectCreatesAndEnablesAtOnce) {
  GameObject& o = world.CreateObject("o");
  Add(o, "a");
  // The moments ran inside AddComponent, before the probe got its name.
  EXPECT_EQ(Take(), (Log{"?.create", "?.enable"}));
  o.AddComponent<Probe>();
  EXPECT_EQ(Take(), (Log{"?.create", "?.enable"}));
  world.Frame(0.016f);
  EXPECT_EQ(Take(), (Log{"a.start", "?.start", "a.update", "?.update", "a.late", "?.late"}));
}

TEST_F(Lifecycle, InactiveObjectsCreateOnFirstActivation) {
  GameObject& o = world.CreateObject("o");
  o.SetActive(false);
  Add(o, "a");
  world.Frame(0.016f);
  EXPECT_EQ(Take(), (Log{}));
  o.SetActive(true);
  EXPECT_EQ(Take(), (Log{"a.create", "a.enable"}));
  o.SetActive(false);
  o.SetActive(true);
  EXPECT_EQ(Take(), (Log{"a.disable", "a.enable"}));
  world.Frame(0.016f);
  EXPECT_EQ(Take(), (Log{"a.start", "a.update", "a.late"}));
}

TEST_F(Lifecycle, DisabledComponentIsCreatedButNotEnabled) {
  GameObject& o = world.CreateObject("o");
  o.SetActive(false);
  Probe& a = Add(o, "a");
  a.SetEnabled(false);
  o.SetActive(true);
  EXPECT_EQ(Take(), (Log{"a.create"}));
  world.Frame(0.016f);
  EXPECT_EQ(Take(), (Log{}));
  a.SetEnabled(true);
  world.Frame(0.016f);
  EXPECT_EQ(Take(), (Log{"a.enable", "a.start", "a.update", "a.late"}));
}

TEST_F(Lifecycle, AComponentWaitingForItsStartIsListedOnce) {
  // Deactivated before its first frame, "a" waits for its start while others come and start.
  GameObject& o = world.CreateObject("o");
  Add(o, "a");
  o.SetActive(false);
  for (int i = 0; i < 8; ++i) {
    Add(world.CreateObject("n"), "n");
    GameObject& off = world.CreateObject("off");
    Add(off, "off");
    off.SetActive(false);
    world.Frame(0.016f);
  }
  EXPECT_EQ(world.internals().pendingStart.size(), 9u);  // "a" and the eight "off"s, once each
  o.SetActive(true);
  Take();
  world.Frame(0.016f);
  EXPECT_EQ(std::count(log.begin(), log.end(), "a.start"), 1);
}

TEST_F(Lifecycle, DeactivatingAParentDisablesChildrenAndActivatingRestores) {
  GameObject& p = world.CreateObject("p");
  GameObject& c = world.CreateObject("c", &p.transform());
  Add(p, "p");
  Add(c, "c");
  Take();
  p.SetActive(false);
  EXPECT_FALSE(c.ActiveInHierarchy());
  EXPECT_TRUE(c.ActiveSelf());
  EXPECT_EQ(Take(), (Log{"p.disable", "c.disable"}));
  p.SetActive(true);
  EXPECT_EQ(Take(), (Log{"p.enable", "c.enable"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndHandlesEmpty) {
  GameObject& p = world.CreateObject("p");
  GameObject& c = world.CreateObject("c", &p.transform());
  Probe& pa = Add(p, "p");
  Add(c, "c");
  world.Frame(0.016f);
  Take();
  Handle<GameObject> hp(p), hc(c);
  Handle<Probe> hpa(pa);
  pa.onUpdate = [this](Probe& self) { world.Destroy(self.gameObject()); };
  world.Frame(0.016f);
  // Both still update in the frame they were destroyed in, then go.
  EXPECT_EQ(Take(),
            (Log{"p.update", "c.update", "p.late", "c.late", "p.disable", "c.disable", "p.destroy", "c.destroy"}));
  EXPECT_FALSE(hp);
  EXPECT_FALSE(hc);
  EXPECT_FALSE(hpa);
  EXPECT_EQ(world.Find("p"), nullptr);
}

TEST_F(Lifecycle, LookupsFromDestroyMomentsSkipObjectsFreedBeforeThem) {
  // "a" is freed first; "b"'s destroy moments then search the world, which must not trip over it.
  GameObject& a = world.CreateObject("a");
  Add(a, "a");
  GameObject& b = world.CreateObject("b");
  Probe& pb = Add(b, "b");
  int found = 0;
  pb.onDisable = [&found](Probe& self) {
    std::vector<Probe*> all;
    self.world().FindObjectsOfType(all, true);
    found = int(all.size());
    EXPECT_EQ(self.world().FindObjectOfType<Probe>(true), &self);
  };
  world.Destroy(a);
  world.Destroy(b);
  world.Frame(0.016f);
  EXPECT_EQ(found, 1);
}

TEST_F(Lifecycle, ChildMovedOutByTheDestroyMomentsIsDestroyedWithItsParent) {
  GameObject& p = world.CreateObject("p");
  GameObject& c = world.CreateObject("c", &p.transform());
  GameObject& keep = world.CreateObject("keep");
  Probe& pp = Add(p, "p");
  Add(c, "c");
  pp.onDisable = [&](Probe&) { c.transform().SetParent(&keep.transform()); };
  Handle<GameObject> hc(c);
  world.Destroy(p);
  world.Frame(0.016f);
  Log got = Take();
  EXPECT_EQ(std::count(got.begin(), got.end(), "c.destroy"), 1);
  // It had its destroy moments; it must not linger half-destroyed.
  EXPECT_FALSE(hc);
  EXPECT_EQ(keep.transform().ChildCount(), 0);
}

TEST_F(Lifecycle, ObjectCreatedDuringUpdateStartsNextFrame) {
  GameObject& o = world.CreateObject("o");
  Probe& a = Add(o, "a");
  world.Frame(0.016f);
  Take();
  a.onUpdate = [this](Probe& self) {
    self.onUpdate = nullptr;
    GameObject& n = world.CreateObject("n");
    Add(n, "n");
  };
  world.Frame(0.016f);
  // "n" was enabled during the update pass: that pass does not visit it, the late pass does.
  EXPECT_EQ(Take(), (Log{"a.update", "?.create", "?.enable", "a.late", "n.late"}));
  world.Frame(0.016f);
  EXPECT_EQ(Take(), (Log{"n.start", "a.update", "n.update", "a.late", "n.late"}));
}

TEST_F(Lifecycle, DisablingAnotherComponentInsideAMomentSkipsItsUpdate) {
  GameObject& o = world.CreateObject("o");
  Probe& a = Add(o, "a");
  Probe& b = Add(o, "b");
  world.Frame(0.016f);
  Take();
  a.onUpdate = [&b](Probe&) { b.SetEnabled(false); };
  world.Frame(0.016f);
  EXPECT_EQ(Take(), (Log{"a.update", "b.disable", "a.late"}));
}

// A disable made after the lists were compacted empties the slot the component moved to, not the
// one it held before.
TEST_F(Lifecycle, DisablingAfterACompactionSkipsThatComponentOnly) {
  GameObject& o = world.CreateObject("o");
  Probe& a = Add(o, "a");
  Probe& b = Add(o, "b");
  Probe& c = Add(o, "c");
  Add(o, "d");
  world.Frame(0.016f);
  a.SetEnabled(false);
  world.Frame(0.016f);  // compacts: b, c and d move up one
  Take();
  const int enabled = world.EnabledComponentCount();
  b.onUpdate = [&c](Probe&) { c.SetEnabled(false); };
  world.Frame(0.016f);
  EXPECT_EQ(Take(), (Log{"b.update", "c.disable", "d.update", "b.late", "d.late"}));
  EXPECT_EQ(world.EnabledComponentCount(), enabled - 1);
  b.onUpdate = nullptr;
  c.SetEnabled(true);
  a.SetEnabled(true);
  world.Frame(0.016f);
  EXPECT_EQ(Take(), (Log{"c.enable", "a.enable", "b.update", "d.update", "c.update", "a.update", "b.late", "d.late",
                         "c.late", "a.late"}));
  EXPECT_EQ(world.EnabledComponentCount(), enabled + 1);
}

// Fixed steps: a registered type with an OnFixedUpdate of its own, one that inherits it from a
// registered base, and an unregistered one are all called, in enable order; a registered type
// without one is not on the list at all.
struct Stepper : Component {
  std::string name;
  std::function<void()> onStep;
  void OnFixedUpdate() override {
    if (gLog) gLog->push_back(name + ".step");
    if (onStep) onStep();
  }
};
struct DerivedStepper : Stepper {};
struct Idle : Component {};
const Registration<Stepper> kStepper("TestStepper", [](auto&) {});
const Registration<DerivedStepper> kDerivedStepper("TestDerivedStepper", [](auto&) {});
const Registration<Idle> kIdle("TestIdle", [](auto&) {});
struct Unregistered : Stepper {};

TEST_F(Lifecycle, FixedStepsCallEveryOnFixedUpdateInEnableOrder) {
  EXPECT_FALSE(EmptyMomentsOf<Stepper>() & kFixedUpdateMoment);
  EXPECT_FALSE(EmptyMomentsOf<DerivedStepper>() & kFixedUpdateMoment);
  EXPECT_TRUE(EmptyMomentsOf<Idle>() & kFixedUpdateMoment);
  GameObject& o = world.CreateObject("o");
  o.AddComponent<Idle>();
  Stepper& a = o.AddComponent<Stepper>();
  a.name = "a";
  o.AddComponent<Idle>();
  Stepper& b = o.AddComponent<Unregistered>();
  b.name = "b";
  Stepper& c = o.AddComponent<DerivedStepper>();
  c.name = "c";
  const float step = world.time().fixedDeltaTime;
  world.Frame(step);
  EXPECT_EQ(Take(), (Log{"a.step", "b.step", "c.step"}));

  // Disabled from inside the pass it is skipped; enabled again it comes last, from the next step.
  a.onStep = [&b] { b.SetEnabled(false); };
  world.Frame(step);
  EXPECT_EQ(Take(), (Log{"a.step", "c.step"}));
  a.onStep = nullptr;
  b.SetEnabled(true);
  world.Frame(step);
  world.Frame(step);
  EXPECT_EQ(Take(), (Log{"a.step", "c.step", "b.step", "a.step", "c.step", "b.step"}));
}

TEST_F(Lifecycle, DeactivatingItselfInOnEnableStopsTheRest) {
  GameObject& o = world.CreateObject("o");
  o.SetActive(false);
  Probe& a = Add(o, "a");
  Add(o, "b");
  a.onEnable = [](Probe& self) { self.gameObject().SetActive(false); };
  o.SetActive(true);
  EXPECT_EQ(Take(), (Log{"a.create", "a.enable", "a.disable"}));
  EXPECT_FALSE(o.ActiveSelf());
}

// The first child's OnEnable rearranges the children of the object being activated; every child
// still gets its moments, once.
TEST_F(Lifecycle, ChildrenRearrangedFromOnEnableAreAllVisited) {
  const std::vector<std::pair<const char*, std::function<void(Probe&)>>> cases = {
      {"moves itself out", [](Probe& self) { self.transform().SetParent(nullptr); }},
      {"moves itself last", [](Probe& self) { self.transform().SetAsLastSibling(); }},
      {"moves the next one first", [](Probe& self) { self.transform().Parent()->GetChild(1)->SetAsFirstSibling(); }},
  };
  for (const auto& [what, hook] : cases) {
    GameObject& p = world.CreateObject("p");
    p.SetActive(false);
    Probe& a = Add(world.CreateObject("a", &p.transform()), "a");
    Add(world.CreateObject("b", &p.transform()), "b");
    Add(world.CreateObject("c", &p.transform()), "c");
    a.onEnable = hook;
    Take();
    p.SetActive(true);
    std::vector<std::string> got = Take();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (Log{"a.create", "a.enable", "b.create", "b.enable", "c.create", "c.enable"})) << what;
  }
}

TEST_F(Lifecycle, DestroyingAComponentKeepsTheObject) {
  GameObject& o = world.CreateObject("o");
  Probe& a = Add(o, "a");
  Add(o, "b");
  Take();
  world.Destroy(a);
  EXPECT_EQ(o.GetComponent<Probe>(), o.Components()[1].get());  // already reads as gone
  world.Frame(0.016f);
  EXPECT_EQ(Take(), (Log{"a.start", "b.start", "a.update", "b.update", "a.late", "b.late", "a.disable", "a.destroy"}));
  EXPECT_EQ(o.Components().size(), 1u);
}

TEST_F(Lifecycle, ReparentingUnderAnInactiveParentDisables) {
  GameObject& off = world.CreateObject("off");
  off.SetActive(false);
  GameObject& o = world.CreateObject("o");
  Add(o, "a");
  Take();
  o.transform().SetParent(&off.transform());
  EXPECT_EQ(Take(), (Log{"a.disable"}));
  o.transform().SetParent(nullptr);
  EXPECT_EQ(Take(), (Log{"a.enable"}));
}

TEST(Transforms, WorldPoseKeptOrNotWhenReparenting) {
  World world;
  GameObject& p = world.CreateObject("p");
  p.transform().SetPosition({10, 0, 0});
  p.transform().SetEulerAngles({0, 90, 0});
  GameObject& c = world.CreateObject("c");
  c.transform().SetPosition({10, 0, 5});
  c.transform().SetParent(&p.transform(), true);
  EXPECT_NEAR(glm::distance(c.transform().Position(), Vec3(10, 0, 5)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(c.transform().LocalPosition(), Vec3(-5, 0, 0)), 0.0f, 1e-4f);
  GameObject& d = world.CreateObject("d");
  d.transform().SetLocalPosition({0, 0, 1});
  d.transform().SetParent(&p.transform(), false);
  EXPECT_NEAR(glm::distance(d.transform().Position(), Vec3(11, 0, 0)), 0.0f, 1e-4f);
  // Moving the parent moves the children.
  p.transform().SetPosition({0, 0, 0});
  EXPECT_NEAR(glm::distance(d.transform().Position(), Vec3(1, 0, 0)), 0.0f, 1e-4f);
  // A cycle is refused.
  EXPECT_FALSE(p.transform().SetParent(&d.transform()));
}

// The world matrix's inverse is kept with it: each change of the parent (moved, turned, scaled,
// its own parent moved, another parent) is seen by the next placing of a child in world space, and
// the kept inverse is the one worked out afresh.
TEST(Transforms, PlacingInWorldSpaceFollowsEveryChangeOfTheParent) {
  World world;
  GameObject& top = world.CreateObject("top");
  GameObject& p = world.CreateObject("p", &top.transform());
  GameObject& other = world.CreateObject("other");
  GameObject& c = world.CreateObject("c", &p.transform());
  const Vec3 target(1, 2, 3);
  const Quat facing = glm::angleAxis(0.5f, kUp);
  auto place = [&](const char* what) {
    c.transform().SetPositionAndRotation(target, facing);
    EXPECT_NEAR(glm::distance(c.transform().Position(), target), 0.0f, 1e-4f) << what;
    EXPECT_NEAR(std::abs(glm::dot(c.transform().Rotation(), facing)), 1.0f, 1e-5f) << what;
    const Mat4 fresh = glm::inverse(c.transform().Parent()->LocalToWorld());
    EXPECT_EQ(std::memcmp(&fresh, &c.transform().Parent()->WorldToLocal(), sizeof fresh), 0) << what;
    c.transform().SetPosition(target + Vec3(0, 1, 0));
    EXPECT_NEAR(glm::distance(c.transform().Position(), target + Vec3(0, 1, 0)), 0.0f, 1e-4f) << what;
  };
  place("at first");
  p.transform().SetPosition({4, 0, 0});
  place("parent moved");
  p.transform().SetEulerAngles({0, 90, 0});
  place("parent turned");
  p.transform().SetLocalScale({2, 1, 0.5f});
  place("parent scaled");
  top.transform().SetPosition({0, 5, 0});
  place("the parent's parent moved");
  c.transform().SetParent(&other.transform(), false);
  other.transform().SetPosition({-3, 0, 1});
  place("another parent");
}

// A world matrix is rebuilt only for a real change, and is then the one worked out afresh from the
// local values: a value written again as the same bytes keeps the version (and so all that is kept
// by it); any other change, of the transform or of a parent, moves it, whatever was read between.
TEST(Transforms, TheWorldVersionMovesWithEveryRealChangeAndOnlyThen) {
  World world;
  GameObject& top = world.CreateObject("top");
  GameObject& p = world.CreateObject("p", &top.transform());
  GameObject& c = world.CreateObject("c", &p.transform());
  Transform& t = c.transform();
  auto fresh = [](const Transform& x) {
    std::vector<const Transform*> chain;
    for (const Transform* a = &x; a; a = a->Parent()) chain.insert(chain.begin(), a);
    Mat4 m = TrsMatrix(chain[0]->LocalPosition(), chain[0]->LocalRotation(), chain[0]->LocalScale());
    for (size_t i = 1; i < chain.size(); ++i)
      m = AffineProduct(m, TrsMatrix(chain[i]->LocalPosition(), chain[i]->LocalRotation(), chain[i]->LocalScale()));
    return m;
  };
  uint32_t seen = 0;
  auto check = [&](const char* what, bool moves) {
    const Mat4 m = t.LocalToWorld();
    const Mat4 expected = fresh(t);
    EXPECT_EQ(std::memcmp(&m, &expected, sizeof m), 0) << what;
    EXPECT_EQ(t.WorldVersion() != seen, moves) << what;
    seen = t.WorldVersion();
  };
  // As an animation writes its pose: the same sampled values frame after frame (a rotation is kept
  // normalised, so it is the value given that is the same, not the one read back).
  const Vec3 at(0, 0.5f, 0);
  const Quat turn = QuatFromEuler({20, 0, 10}) * 1.5f, topTurn = QuatFromEuler({0, 30, 0});
  top.transform().SetLocalPositionAndRotation({1, 2, 3}, topTurn);
  p.transform().SetLocalScale({1, 2, 1});
  t.SetLocalPositionAndRotation(at, turn);
  check("at first", true);
  t.SetLocalPosition(at);
  t.SetLocalRotation(turn);
  t.SetLocalPositionAndRotation(at, turn);
  t.SetLocalScale(t.LocalScale());
  p.transform().SetLocalScale({1, 2, 1});
  top.transform().SetLocalRotation(topTurn);
  check("the same values written again", false);
  t.SetLocalPosition({0, 0, 0});
  check("moved", true);
  t.SetLocalPosition({-0.0f, 0, 0});
  check("a zero's sign is another value", true);
  p.transform().SetLocalPosition({0, 1, 0});
  check("the parent moved after the child was read", true);
  top.transform().SetLocalPosition({4, 0, 0});
  check("the top moved only", true);
  top.transform().SetLocalRotation(QuatFromEuler({0, 90, 0}));
  check("then turned", true);
  t.SetLocalPosition({0, 2, 0});
  t.SetLocalRotation(QuatFromEuler({0, 0, 45}));
  check("moved, then turned before a read", true);
  p.transform().SetLocalScale(Vec3(0.0f));
  check("the parent scaled to nothing", true);
  p.transform().SetLocalScale({1, 2, 1});
  check("and back", true);
  t.SetLocalScale({-1, 1, 1});
  check("mirrored", true);
  EXPECT_LT(glm::determinant(glm::mat3(t.LocalToWorld())), 0.0f);
}

TEST(Transforms, FindByPathChildByIndexAndSiblingOrder) {
  World world;
  GameObject& ux = world.CreateObject("UX");
  GameObject& a = world.CreateObject("GetCurrent", &ux.transform());
  GameObject& b = world.CreateObject("GainedReward", &a.transform());
  GameObject& t = world.CreateObject("CoinAmountText", &b.transform());
  GameObject& other = world.CreateObject("Other", &ux.transform());
  EXPECT_EQ(ux.transform().Find("GetCurrent/GainedReward/CoinAmountText"), &t.transform());
  EXPECT_EQ(ux.transform().Find("GetCurrent/Missing"), nullptr);
  EXPECT_EQ(world.Find("UX/GetCurrent/GainedReward/CoinAmountText"), &t);
  EXPECT_EQ(ux.transform().GetChild(1), &other.transform());
  EXPECT_EQ(ux.transform().GetChild(2), nullptr);
  a.transform().SetAsLastSibling();
  EXPECT_EQ(ux.transform().GetChild(0), &other.transform());
  EXPECT_EQ(a.transform().SiblingIndex(), 1);
  t.SetTag("Coin");
  EXPECT_EQ(world.FindWithTag("Coin"), &t);
  b.SetActive(false);
  EXPECT_EQ(world.FindWithTag("Coin"), nullptr);  // lookups see active objects only
  EXPECT_EQ(ux.transform().Find("GetCurrent/GainedReward/CoinAmountText"), &t.transform());
}

// The world calls only the every-frame moments a type has; a type that has none of its own still
// takes part through a base that has one, and the order of the ones called stays the enable order.
struct Quiet : Component {};
struct Ticking : Component {
  void OnUpdate() override {
    if (gLog) gLog->push_back("ticking.update");
  }
};
struct TickingChild : Ticking {};
struct Fixed final : Component {
  void OnFixedUpdate() override {
    if (gLog) gLog->push_back("fixed.fixed");
  }
};
struct Hidden : Component {
 private:
  void OnLateUpdate() override {
    if (gLog) gLog->push_back("hidden.late");
  }
};
static_assert(EmptyMomentsOf<Quiet>() == (kFixedUpdateMoment | kUpdateMoment | kLateUpdateMoment | kCameraDrawMoments));
static_assert(EmptyMomentsOf<TickingChild>() == (kFixedUpdateMoment | kLateUpdateMoment | kCameraDrawMoments));
static_assert(EmptyMomentsOf<Fixed>() == (kUpdateMoment | kLateUpdateMoment | kCameraDrawMoments));
static_assert(EmptyMomentsOf<Hidden>() ==
              (kFixedUpdateMoment | kUpdateMoment | kCameraDrawMoments));  // cannot tell: called
const Registration<TickingChild> kTickingChild("LifecycleTickingChild", [](auto&) {});

TEST_F(Lifecycle, OnlyTheMomentsATypeHasAreCalledInEnableOrder) {
  GameObject& o = world.CreateObject("o");
  o.AddComponent<Quiet>();
  Probe& a = Add(o, "a");
  o.AddComponent<TickingChild>();
  GameObject& by = world.CreateObject("by record");
  ASSERT_NE(by.AddComponent(*TypeRegistry::Instance().Find("LifecycleTickingChild")), nullptr);
  o.AddComponent<Fixed>();
  o.AddComponent<Hidden>();
  Probe& b = Add(o, "b");
  world.Frame(0.016f);
  Take();
  world.Frame(0.02f);  // one fixed step
  EXPECT_EQ(Take(), (Log{"fixed.fixed", "a.update", "ticking.update", "ticking.update", "b.update", "a.late",
                         "hidden.late", "b.late"}));
  // Emptied slots are compacted away at the end of the frame; the lists follow.
  a.SetEnabled(false);
  world.Frame(0.0f);
  Take();
  a.SetEnabled(true);
  world.Frame(0.0f);
  EXPECT_EQ(Take(), (Log{"a.enable", "ticking.update", "ticking.update", "b.update", "a.update", "hidden.late",
                         "b.late", "a.late"}));
  b.gameObject().SetActive(false);
  world.Frame(0.0f);
  EXPECT_EQ(Take(), (Log{"a.disable", "b.disable", "ticking.update"}));
}

// Each change to what the hierarchy holds moves the version on; field values and poses do not.
TEST(HierarchyVersion, MovesOnWithEveryChangeOfShape) {
  World world;
  GameObject& root = world.CreateObject("root");
  GameObject& a = world.CreateObject("a", &root.transform());
  GameObject& b = world.CreateObject("b", &root.transform());
  Ticking& t = a.AddComponent<Ticking>();
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"activate", [&] { b.SetActive(false); }},
      {"deactivate", [&] { b.SetActive(true); }},
      {"reparent", [&] { b.transform().SetParent(&a.transform()); }},
      {"reorder", [&] { a.transform().SetAsLastSibling(); }},
      {"rename", [&] { b.SetName("c"); }},
      {"add", [&] { b.AddComponent<Quiet>().SetEnabled(false); }},
      {"disable", [&] { t.SetEnabled(false); }},
      {"enable", [&] { t.SetEnabled(true); }},
      {"destroy a component", [&] { world.Destroy(t); }},
      {"create", [&] { world.CreateObject("d"); }},
      {"end of frame with removals", [&] { world.Frame(0.016f); }},
      {"destroy an object",
       [&] {
         world.Destroy(b);
         world.Frame(0.016f);
       }},
  };
  for (const auto& [what, change] : changes) {
    const uint64_t before = world.HierarchyVersion();
    change();
    EXPECT_NE(world.HierarchyVersion(), before) << what;
  }
  const uint64_t before = world.HierarchyVersion();
  root.transform().SetLocalPosition(Vec3(1.0f, 2.0f, 3.0f));
  a.transform().SetLocalScale(Vec3(2.0f));
  world.Frame(0.016f);
  EXPECT_EQ(world.HierarchyVersion(), before);
}

}  // namespace
}  // namespace engine
