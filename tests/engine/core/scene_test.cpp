// Scenes and templates from data: references, overrides, survival across loads, and refusal of
// every kind of bad file without a crash or a half-built scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

// Drives a World from JSON content and checks both what gets built and what is refused. Probe
// components, registered under the names the JSON uses, carry the evidence: they hold loaded field
// values, count OnCreate calls, look up other objects during creation, or run a hook on
// destruction. Some tests read a fixed content folder through a shared fixture, others write their
// own scene files into a temporary folder before making the World. The refusal tests pair a failed
// load with the captured log text and an empty object list.
struct Widget : Component {
  float speed = 0.0f;
  int count = 0;
  std::string label;
  Handle<GameObject> target;
  Handle<Widget> other;
  std::vector<Handle<GameObject>> targets;
  std::vector<Vec3> points;
  Color tint;
  LayerMaskField mask;
  // Static, so the count spans all worlds and tests in the process; a test that checks it must set
  // it to zero first.
  static inline int created = 0;
  static inline int destroyed = 0;
  // Recorded inside OnCreate because a check after the load could not tell whether the reference
  // was resolved before or after that call. It is not registered as a field, so scene data cannot
  // set it.
  bool targetSeenInCreate = false;
  void OnCreate() override {
    ++created;
    targetSeenInCreate = bool(target);
  }
  void OnDestroy() override { ++destroyed; }
};

// The first argument is the "type" a scene file names and each Field string is the JSON key, so
// renaming one here breaks the content files and the inline scenes below. A key without an entry
// is refused as an unknown field.
const Registration<Widget> kWidget("TestWidget", [](auto& t) {
  t.Field("speed", &Widget::speed);
  t.Field("count", &Widget::count);
  t.Field("label", &Widget::label);
  t.Field("target", &Widget::target);
  t.Field("other", &Widget::other);
  t.Field("targets", &Widget::targets);
  t.Field("points", &Widget::points);
  t.Field("tint", &Widget::tint);
  t.Field("mask", &Widget::mask);
});

const std::string kContent = std::string(BRIO_TEST_DATA) + "/content";

// GoogleTest builds a new fixture for each test, so each starts with its own World on the shared
// content folder and nothing loaded.
class Scenes : public ::testing::Test {
 protected:
  Scenes() : world(WorldOptions{kContent}) {
    // The world member is initialised before this body runs, so the counts start from zero with
    // the world already in place.
    Widget::created = 0;
    Widget::destroyed = 0;
  }
  World world;
};

TEST_F(Scenes, LoadsObjectsFieldsReferencesAndTemplateOverrides) {
  ASSERT_TRUE(world.LoadSceneNow("Good"));
  GameObject* path = world.FindWithTag("Path");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->transform().Parent()->gameObject().Layer(), Layers::NameToLayer("Environment"));
  EXPECT_NEAR(glm::distance(path->transform().Position(), Vec3(1, 2, 3)), 0.0f, 1e-5f);
  const Widget* pw = path->GetComponent<Widget>();
  EXPECT_FLOAT_EQ(pw->speed, 2.5f);
  EXPECT_EQ(pw->count, 3);

  const Widget* watcher = world.Find("Watcher")->GetComponent<Widget>();
  EXPECT_EQ(watcher->target.Get(), path);
  EXPECT_EQ(watcher->other.Get(), pw);
  EXPECT_TRUE(watcher->targetSeenInCreate);  // references resolve before any moment runs
  ASSERT_EQ(watcher->points.size(), 2u);
  // A green of 128 out of 255 is expected as a fraction, about 0.502, so colour channels are held
  // in the range 0 to 1.
  EXPECT_FLOAT_EQ(watcher->tint.g, 128.0f / 255.0f);
  EXPECT_EQ(watcher->mask.value, Layers::GetMask({"Default", "Environment"}));

  GameObject* hero = world.Find("Hero");
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->Tag(), "Player");
  EXPECT_EQ(hero->GetComponent<Widget>()->label, "hero");
  // This lookup starts at the hero's transform, so the name is relative to it; world.Find needs
  // the path from a root, as in "Hero/Hand".
  GameObject* hand = &hero->transform().Find("Hand")->gameObject();
  EXPECT_EQ(hero->GetComponent<Widget>()->target.Get(), hand);
  EXPECT_EQ(hand->GetComponent<Widget>()->count, 9);
  EXPECT_EQ(hand->GetComponent<Widget>()->target.Get(), hero);  // "" is the template's root
  EXPECT_EQ(world.Find("Arena/Off"), nullptr);                  // inactive objects are not found
}

TEST_F(Scenes, LoadReplacesTheSceneAfterTheFrameAndSurvivorsStay) {
  ASSERT_TRUE(world.LoadSceneNow("Good"));
  GameObject* hero = world.Find("Hero");
  world.DontDestroyOnLoad(*hero);
  // Handles rather than raw pointers, because the arena is destroyed by the coming load: a handle
  // then tests false, while a pointer would dangle.
  Handle<GameObject> heroHandle(hero), arena(world.Find("Arena"));
  int loaded = 0;
  // The comparison adds 1 for a scene named "Second" and 0 for another, so a final count of 1
  // means the listener heard of that load exactly once.
  world.AddSceneLoadedListener([&loaded](Scene& s) { loaded += s.Name() == "Second"; });
  // This only requests the load; the Frame call below carries it out, unlike LoadSceneNow, which
  // has finished when it returns.
  world.LoadScene("Second");
  EXPECT_TRUE(arena);  // not before the end of the frame
  world.Frame(0.016f);
  EXPECT_FALSE(arena);
  EXPECT_TRUE(heroHandle);
  EXPECT_EQ(loaded, 1);
  EXPECT_NE(world.Find("Second"), nullptr);
  EXPECT_NE(world.Find("Hero/Hand"), nullptr);
  EXPECT_EQ(world.ActiveScene().Name(), "Second");
}

TEST_F(Scenes, AChildUnparentedStaysInItsScene) {
  ASSERT_TRUE(world.LoadSceneNow("Good"));
  GameObject* hero = world.Find("Hero");
  world.DontDestroyOnLoad(*hero);
  GameObject& hand = hero->transform().Find("Hand")->gameObject();
  hand.transform().SetParent(nullptr);
  // Keeping the hero also moved its child to the persistent scene. Losing its parent must not send
  // the hand back to "Good", or the next load would destroy it.
  EXPECT_EQ(hand.scene(), &world.PersistentScene());
  Handle<GameObject> kept(hand);
  ASSERT_TRUE(world.LoadSceneNow("Second"));
  EXPECT_TRUE(kept);
}

struct Seeker : Component {
  bool found = false;
  // Both lookups must succeed during creation itself, one by name and one by tag, so the objects
  // they seek need their names and tags set by then.
  void OnCreate() override { found = world().Find("Later") && world().FindWithTag("Goal"); }
};
const Registration<Seeker> kSeeker("TestSeeker", [](auto&) {});

TEST(SceneLoad, AMomentOfTheFirstRootFindsTheScenesLaterRoots) {
  testsupport::TempDir temp;
  std::filesystem::create_directories(temp / "scenes");
  // File order matters: the seeker's object comes first, so its OnCreate finds "Later" only if all
  // roots are built before the first OnCreate runs.
  testsupport::WriteFile(temp / "scenes/Seek.json", R"({"objects":[
      {"name":"Early","components":[{"type":"TestSeeker"}]},
      {"name":"Later","tag":"Goal"}]})");
  World world(WorldOptions{temp.Path()});
  ASSERT_TRUE(world.LoadSceneNow("Seek"));
  EXPECT_TRUE(world.Find("Early")->GetComponent<Seeker>()->found);
}

struct OnGone : Component {
  std::function<void()> run;
  void OnDestroy() override {
    // Calling an empty std::function throws, so a component whose hook was not set does nothing
    // here.
    if (run) run();
  }
};

TEST_F(Scenes, ObjectsCreatedWhileASceneUnloadsGoWithIt) {
  ASSERT_TRUE(world.LoadSceneNow("Good"));
  GameObject& keeper = world.CreateObject("Keeper");
  // The keeper now lies outside the unloading scene, so the load alone would spare it; it goes
  // because the arena's hook destroys it. That makes a chain: the arena's end creates Smoke and
  // ends the keeper, whose end creates Ash.
  world.DontDestroyOnLoad(keeper);
  // The arena leaves smoke behind and takes the keeper with it, who leaves ash.
  world.Find("Arena")->AddComponent<OnGone>().run = [this, &keeper] {
    world.CreateObject("Smoke");
    world.Destroy(keeper);
  };
  keeper.AddComponent<OnGone>().run = [this] { world.CreateObject("Ash"); };
  ASSERT_TRUE(world.LoadSceneNow("Second"));
  // Looks for a stray left by the hooks: the scene pointer of each remaining object must match one
  // the world still lists, otherwise the object would refer to a scene that is gone.
  for (const auto& o : world.Objects()) {
    ASSERT_NE(o, nullptr);
    const auto& scenes = world.Scenes();
    EXPECT_TRUE(std::any_of(scenes.begin(), scenes.end(), [&o](const auto& s) { return s.get() == o->scene(); }))
        << o->Name() << " is in no loaded scene";
  }
  EXPECT_EQ(world.Find("Smoke"), nullptr);
  EXPECT_EQ(world.Find("Ash"), nullptr);
  EXPECT_NE(world.Find("Second"), nullptr);
}

TEST_F(Scenes, TemplatesInstantiateUnderAParentAndListInOrder) {
  GameObject& parent = world.CreateObject("Parent");
  parent.transform().SetPosition({0, 10, 0});
  GameObject* f = world.Instantiate("T/Fighter", &parent.transform());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->transform().Parent(), &parent.transform());
  EXPECT_NEAR(f->transform().Position().y, 10.0f, 1e-5f);
  // The template holds two widgets, one on its root and one on its Hand. The fixture zeroed the
  // count and no scene was loaded, so both creations come from this Instantiate.
  EXPECT_EQ(Widget::created, 2);
  // Directory iteration has no guaranteed order, so the listing has to be sorted for this
  // comparison to hold on each platform. Names come back with their folder and without an
  // extension.
  EXPECT_EQ(world.resources().ListResources("Data"), (std::vector<std::string>{"Data/a", "Data/b"}));
}

// Objects nested `levels` deep as JSON text: {"name":"n", "children":[ ... ]}, the innermost `inner`.
std::string Nested(int levels, const std::string& inner = R"({"name":"leaf"})") {
  // Gives levels + 1 objects, counting the innermost: Nested(2) is n, n, leaf. The second loop
  // closes one list and one object for each pair the first loop opened.
  std::string s;
  for (int i = 0; i < levels; ++i) s += R"({"name":"n","children":[)";
  s += inner;
  for (int i = 0; i < levels; ++i) s += "]}";
  return s;
}
// Each level opens two brackets, an object and its list, in 24 characters, after a 12-character
// start that opens two more. So 63 levels reach 128 open brackets at column 12 + 63 * 24 = 1524,
// and the next bracket, at column 1525, is the one refused. Kept at namespace scope because the
// table below stores a bare pointer into it.
const std::string kTenThousandDeep = R"({"objects":[)" + Nested(10000) + "]}";

// Templates inside templates can build a hierarchy deeper than any one file holds: the builder stops
// at its own limit, naming the file and the place.
TEST(SceneLimits, ObjectsNestedPastTheLimitThroughTemplatesAreRefused) {
  testsupport::TempDir temp;
  const std::string dir = temp.Path();
  std::filesystem::create_directories(dir + "/scenes");
  std::filesystem::create_directories(dir + "/resources/T");
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the world reads it. The template holds 41 objects in about 82 nested brackets, so
  // the parser's limit of 128 does not refuse it first.
  std::ofstream(dir + "/resources/T/Deep.json") << R"({"root":)" + Nested(40) + "}";
  // 30 wrappers plus the template's 41 objects make 71 levels, past the limit of 64. The next file
  // has 10 + 41 = 51 and fits.
  std::ofstream(dir + "/scenes/Deep.json") << R"({"objects":[)" + Nested(30, R"({"template":"T/Deep"})") + "]}";
  std::ofstream(dir + "/scenes/Fits.json") << R"({"objects":[)" + Nested(10, R"({"template":"T/Deep"})") + "]}";
  World world(WorldOptions{dir});
  LogCapture capture;
  EXPECT_FALSE(world.LoadSceneNow("Deep"));
  // The log must show the whole way down: the place in the scene file, then the place in the
  // template where building stopped.
  EXPECT_TRUE(capture.Contains("scenes/Deep.json: /objects/0")) << capture.All();
  EXPECT_TRUE(capture.Contains("resources/T/Deep.json: /root/children/0")) << capture.All();
  EXPECT_TRUE(capture.Contains("objects nested deeper than 64 levels")) << capture.All();
  EXPECT_EQ(world.Objects().size(), 0u);
  // Loading in the same world also shows that the refused scene left nothing behind that hinders a
  // later load.
  EXPECT_TRUE(world.LoadSceneNow("Fits")) << capture.All();
}

struct BadCase {
  // Serves as the scene's file name and as the suffix of the test's name, so it must be unique and
  // made of letters, digits or underscores.
  const char* name;
  const char* json;     // written as a scene file; nullptr: the file is not written
  const char* message;  // what the log line must contain
};

class BadScenes : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadScenes, AreRefusedWithTheFileAndPlaceAndNothingIsBuilt) {
  const BadCase& c = GetParam();
  testsupport::TempDir temp;
  const std::string dir = temp.Path();
  std::filesystem::create_directories(dir + "/scenes");
  std::filesystem::create_directories(dir + "/resources/T");
  // The template cases need these files present; without them they would fail as missing templates
  // and never reach the override and recursion checks.
  std::filesystem::copy_file(kContent + "/resources/T/Fighter.json", dir + "/resources/T/Fighter.json",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(kContent + "/resources/T/Self.json", dir + "/resources/T/Self.json",
                             std::filesystem::copy_options::overwrite_existing);
  const std::string file = dir + "/scenes/" + c.name + ".json";
  if (c.json) std::ofstream(file) << c.json;
  World world(WorldOptions{dir});
  // Earlier tests in the process may have left a count behind, and this suite does not use the
  // fixture that clears it.
  Widget::created = 0;
  LogCapture capture;
  EXPECT_FALSE(world.LoadSceneNow(c.name));
  EXPECT_TRUE(capture.Contains(c.message)) << capture.All();
  // Stronger than the empty object list: in the dangling reference case the widget itself is
  // valid, yet its OnCreate must not have run before the refusal.
  EXPECT_EQ(Widget::created, 0);
  EXPECT_EQ(world.Objects().size(), 0u);
}

// Each message pins the place as well as the reason. In NumberTooLarge, column 26 is the first
// character of 1e999. In IntegerPast32Bits, 4294967296 is 2 to the power 32, which would become 0
// if cut to 32 bits. In WrongTargetType, object b exists but carries no TestWidget. In
// OverrideTwice, "Hand" and "Hand/" are different keys that lead to the same object, so comparing
// keys alone would miss the repeat.
INSTANTIATE_TEST_SUITE_P(
    Files, BadScenes,
    ::testing::Values(
        BadCase{"Missing", nullptr, "Load failed: scenes/Missing.json"},
        BadCase{"Malformed", "{\n  \"objects\": [\n    { \"name\": \"a\", }\n  ]\n}",
                "scenes/Malformed.json: line 3, column"},
        BadCase{"NotAScene", "[1, 2, 3]", "scenes/NotAScene.json: /: expected a scene"},
        BadCase{"NumberTooLarge", R"({"objects":[{"position":[1e999, 0, 0]}]})",
                "scenes/NumberTooLarge.json: line 1, column 26: malformed JSON: number overflow"},
        // Nesting that would exhaust the stack of whatever walks it is refused at the parse.
        BadCase{"NestedTenThousandDeep", kTenThousandDeep.c_str(),
                "scenes/NestedTenThousandDeep.json: line 1, column 1525: nested deeper than 128 levels"},
        BadCase{"IntegerPast32Bits", R"({"objects":[{"components":[{"type":"TestWidget","count":4294967296}]}]})",
                "/objects/0/components/0/count: expected an integer of 32 bits"},
        BadCase{"UnknownType", R"({"objects":[{"components":[{"type":"Nope"}]}]})",
                "/objects/0/components/0/type: unknown component type \"Nope\""},
        BadCase{"UnknownField", R"({"objects":[{"components":[{"type":"TestWidget","sped":1}]}]})",
                "/objects/0/components/0/sped: unknown field \"sped\" of TestWidget"},
        BadCase{"WrongValue", R"({"objects":[{"components":[{"type":"TestWidget","count":"three"}]}]})",
                "/objects/0/components/0/count: expected an integer"},
        BadCase{"WrongList", R"({"objects":[{"components":[{"type":"TestWidget","points":[[0,0]]}]}]})",
                "/objects/0/components/0/points/0: expected a list of 3 numbers"},
        BadCase{"Dangling", R"({"objects":[{"name":"a","components":[{"type":"TestWidget","target":"b/c"}]}]})",
                "/objects/0/components/0/target: dangling reference \"b/c\""},
        BadCase{"WrongTargetType",
                R"({"objects":[{"name":"a","components":[{"type":"TestWidget","other":"b"}]},{"name":"b"}]})",
                "has no"},
        BadCase{"UnknownKey", R"({"objects":[{"nmae":"a"}]})", "/objects/0/nmae: unknown key"},
        BadCase{"NameNotAString", R"({"objects":[{"name":5}]})", "/objects/0/name: expected a string"},
        BadCase{"UnknownLayer", R"({"objects":[{"layer":"Nowhere"}]})", "/objects/0/layer: unknown layer"},
        BadCase{"MissingTemplate", R"({"objects":[{"template":"T/Nope"}]})",
                "missing or unreadable template \"T/Nope\""},
        BadCase{"RecursiveTemplate", R"({"objects":[{"template":"T/Self"}]})", "nested too deeply"},
        BadCase{"BadOverride",
                R"({"objects":[{"template":"T/Fighter","overrides":{"Foot":{"TestWidget":{"count":1}}}}]})",
                "no object \"Foot\" in template"},
        // Overrides reach the template's own objects, each once: a list of references read again
        // would leave the first reading's pending references pointing into the old list.
        BadCase{"OverrideOfTheInstancesOwnChild",
                R"({"objects":[{"name":"a"},{"template":"T/Fighter",
                    "children":[{"name":"M","components":[{"type":"TestWidget","targets":["a"]}]}],
                    "overrides":{"M":{"TestWidget":{"targets":["a","a","a","a","a","a","a","a"]}}}}]})",
                "/objects/1/overrides/M: no object \"M\" in template"},
        BadCase{"OverrideTwice",
                R"({"objects":[{"name":"a"},{"template":"T/Fighter",
                    "overrides":{"Hand":{"TestWidget":{"targets":["a"]}},
                                 "Hand/":{"TestWidget":{"targets":["a","a","a","a","a","a","a","a"]}}}}]})",
                "/objects/1/overrides/Hand/: overrides the same object again"},
        BadCase{"EscapingTemplate", R"({"objects":[{"template":"../../outside"}]})", "outside the content folder"}),
    [](const ::testing::TestParamInfo<BadCase>& p) { return std::string(p.param.name); });

TEST(Resources, PathsThatLeaveTheContentFolderAreRefused) {
  Resources res(kContent);
  LogCapture capture;
  EXPECT_FALSE(res.Resolve("../outside.json"));
  EXPECT_FALSE(res.Resolve("/etc/passwd"));
  // Goes into scenes, back to the content folder, then one step above it, so a check of the first
  // part alone would let it through.
  EXPECT_FALSE(res.Resolve("scenes/../../outside.json"));
  // Contains ".." but ends inside the folder, so what counts is where the path leads, not how it
  // is spelled.
  EXPECT_TRUE(res.Resolve("scenes/../scenes/Good.json"));
  EXPECT_FALSE(res.ReadText("../outside.json"));
  EXPECT_TRUE(capture.Contains("outside the content folder"));
  // A path inside the folder with no file behind it is a different failure: a null result and a
  // log line naming the full relative file.
  EXPECT_EQ(res.LoadResource("T/Nope"), nullptr);
  EXPECT_TRUE(capture.Contains("Load failed: resources/T/Nope.json"));
}

}  // namespace
}  // namespace engine
