// Random draws, weak handles, the log's file output and data-callable operations.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

TEST(Random, SameSeedSameSequenceAndRangesHold) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const int x = a.Range(0, 3);
    EXPECT_EQ(x, b.Range(0, 3));
    differs |= x != c.Range(0, 3);
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 3);
    const float f = a.Range(-2.0f, 5.0f);
    b.Range(-2.0f, 5.0f);
    EXPECT_GE(f, -2.0f);
    EXPECT_LE(f, 5.0f);
    EXPECT_LE(glm::length(a.InsideUnitSphere()), 1.0f);
    b.InsideUnitSphere();
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(a.Range(5, 5), 5);  // an empty range gives its minimum
  EXPECT_EQ(a.Range(5, 2), 5);
}

TEST(Random, IntegerDrawsAreUniform) {
  Random r(7);
  int counts[4] = {};
  for (int i = 0; i < 40000; ++i) ++counts[r.Range(0, 4)];
  for (int c : counts) EXPECT_NEAR(c, 10000, 400);
}

TEST(Handles, OutliveTheirTargetAndCopyFreely) {
  Handle<GameObject> kept;
  {
    World world;
    GameObject& o = world.CreateObject("o");
    kept = Handle<GameObject>(o);
    Handle<GameObject> copy = kept;
    EXPECT_EQ(copy.Get(), &o);
    world.Destroy(o);
    EXPECT_TRUE(copy);  // until the end of the frame
    world.Frame(0.016f);
    EXPECT_FALSE(copy);
    EXPECT_EQ(copy, Handle<GameObject>());
  }
  EXPECT_FALSE(kept);  // the block outlived the world
}

TEST(Worlds, CurrentIsTheNewestLiveWorldWhateverOrderTheyGoIn) {
  World* before = World::CurrentOrNull();
  auto a = std::make_unique<World>();
  auto b = std::make_unique<World>();
  auto c = std::make_unique<World>();
  a->Frame(0.016f);  // a frame makes its world the current one
  EXPECT_EQ(World::CurrentOrNull(), a.get());
  a.reset();
  EXPECT_EQ(World::CurrentOrNull(), c.get());
  c.reset();
  EXPECT_EQ(World::CurrentOrNull(), b.get());
  b.reset();
  EXPECT_EQ(World::CurrentOrNull(), before);
}

TEST(Log, WritesLevelsToAFileAndSinks) {
  testsupport::TempDir temp;
  const std::string path = temp / "log.txt";
  Log::OpenFile(path);
  {
    LogCapture capture;
    Log::Warning("careful: {}", 3);
    Log::SetLevel(LogLevel::Error);
    Log::Info("dropped");
    Log::SetLevel(LogLevel::Debug);
    EXPECT_TRUE(capture.Contains("careful: 3"));
    EXPECT_FALSE(capture.Contains("dropped"));
  }
  Log::CloseFile();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("[warning] careful: 3"), std::string::npos);
}

struct Door : Component {
  int opened = 0;
  int lastArg = -1;
  void Open() { ++opened; }
  void OpenBy(int a) { lastArg = a; }
};
struct SlidingDoor : Door {
  void Slide() { ++opened; }
};
const Registration<Door> kDoor("TestDoor", [](auto& t) {
  t.Operation("Open", &Door::Open);
  t.Operation("OpenBy", &Door::OpenBy);
});
const Registration<SlidingDoor> kSliding("TestSlidingDoor", [](auto& t) {
  t.template Base<Door>();
  t.Operation("Slide", &SlidingDoor::Slide);
});

TEST(Operations, CalledByNameOnEveryComponentThatHasThemIncludingInherited) {
  World world;
  GameObject& o = world.CreateObject("o");
  Door& d = o.AddComponent<Door>();
  SlidingDoor& s = o.AddComponent<SlidingDoor>();
  EXPECT_EQ(o.SendMessage("Open"), 2);
  EXPECT_EQ(o.SendMessage("OpenBy", 5), 2);
  EXPECT_EQ(o.SendMessage("Slide"), 1);
  EXPECT_EQ(o.SendMessage("Nothing"), 0);
  EXPECT_EQ(d.opened, 1);
  EXPECT_EQ(s.opened, 2);
  EXPECT_EQ(s.lastArg, 5);
  EXPECT_TRUE(s.CallOperation("Open"));
  EXPECT_FALSE(d.CallOperation("Slide"));
}

// A kept lookup answers per component type: shared by objects of other types, by a component added
// after it first resolved the name, and past a component being destroyed, it calls what a plain
// SendMessage calls.
TEST(Operations, AKeptLookupCallsWhatAPlainSendCalls) {
  World world;
  OperationLookup open, slide;
  GameObject& a = world.CreateObject("a");
  Door& d = a.AddComponent<Door>();
  EXPECT_EQ(a.SendMessage("Open", 0, open), 1);
  EXPECT_EQ(a.SendMessage("Slide", 0, slide), 0);
  SlidingDoor& s = a.AddComponent<SlidingDoor>();
  EXPECT_EQ(a.SendMessage("Open", 0, open), 2);
  EXPECT_EQ(a.SendMessage("Slide", 0, slide), 1);
  GameObject& b = world.CreateObject("b");
  SlidingDoor& t = b.AddComponent<SlidingDoor>();
  b.AddComponent<Door>();
  EXPECT_EQ(b.SendMessage("Open", 0, open), 2);
  EXPECT_EQ(b.SendMessage("Slide", 0, slide), 1);
  world.Destroy(d);
  EXPECT_EQ(a.SendMessage("Open", 0, open), a.SendMessage("Open"));
  EXPECT_EQ(d.opened, 2);
  EXPECT_EQ(s.opened, 1 + 1 + 2);  // two opens and a slide before the destroy, two opens after
  EXPECT_EQ(t.opened, 2);
}

// GetComponent keeps each (type, wanted type) answer: a base, a second base at an offset, a miss,
// an unregistered type, and a name described again with another type must all read as
// dynamic_cast reads them, asked in any order and more than once.
struct Openable {
  virtual ~Openable() = default;
  int handles = 2;
};
struct Gate : Component, Openable {
  int bars = 7;
};
struct Hatch : Component {};  // not registered
struct Shutter : Component {};
struct Blind : Component {};
const Registration<Gate> kGate("TestGate", [](auto&) {});
const Registration<Shutter> kWindowCover("TestWindowCover", [](auto&) {});

TEST(Components, GetComponentFindsBasesOffsetsAndMissesAsADynamicCastWould) {
  World world;
  GameObject& o = world.CreateObject("o");
  SlidingDoor& sliding = o.AddComponent<SlidingDoor>();
  Gate& gate = o.AddComponent<Gate>();
  Hatch& hatch = o.AddComponent<Hatch>();
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(o.GetComponent<Door>(), &sliding);
    EXPECT_EQ(o.GetComponent<SlidingDoor>(), &sliding);
    EXPECT_EQ(o.GetComponent<Gate>(), &gate);
    Openable* openable = o.GetComponent<Openable>();
    ASSERT_EQ(openable, static_cast<Openable*>(&gate));
    EXPECT_EQ(openable->handles, 2);
    EXPECT_EQ(o.GetComponent<Hatch>(), &hatch);
    EXPECT_EQ(o.GetComponent<Shutter>(), nullptr);
    std::vector<Door*> doors;
    o.GetComponents(doors);
    EXPECT_EQ(doors, std::vector<Door*>{&sliding});
  }
  // The same name described again for another type: components of either type read as their own.
  GameObject& w = world.CreateObject("w");
  Shutter& shutter = w.AddComponent<Shutter>();
  EXPECT_EQ(w.GetComponent<Shutter>(), &shutter);
  const Registration<Blind> again("TestWindowCover", [](auto&) {});
  Blind& blind = w.AddComponent<Blind>();
  EXPECT_EQ(w.GetComponent<Blind>(), &blind);
  EXPECT_EQ(w.GetComponent<Shutter>(), &shutter);
  EXPECT_EQ(w.Components()[1]->GetComponent<Blind>(), &blind);
}

}  // namespace
}  // namespace engine
