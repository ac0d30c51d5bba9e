// Headless scripts: every malformed document is refused with its place and reason before any
// frame; a valid one plays its actions at their frames and times, and waits for events.
#include "platform/headless/script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace platform::headless {
namespace {

using namespace engine;

// Feeds script texts and files to the parser and the loader, then plays the valid scripts against
// a host that records calls instead of running a game. Parsing gets this vocabulary of event and
// key names, so an unknown name is refused there and not in the middle of a run. The player is
// stepped by hand, one BeforeFrame call per frame with the clock values passed in, which makes the
// frame of every action predictable. It must be stepped until its state leaves Running, and the
// tests cap the frames so that a stuck player fails instead of hanging.
const ScriptVocabulary kVocab{{"RoundBegin", "PlayerHit"}, {"space", "x"}};

// One refused document: the name becomes the test's suffix, so it must be unique and made of
// letters and digits, and the message is a fragment the error has to contain.
struct Bad {
  const char* name;
  const char* text;
  const char* message;
};

class BadScripts : public ::testing::TestWithParam<Bad> {};

TEST_P(BadScripts, AreRefusedWithThePlaceAndTheReason) {
  const Bad& b = GetParam();
  const ScriptParseResult r = ParseScript("s.json", b.text, kVocab);
  EXPECT_FALSE(r.script);
  // A fragment is enough here, so wording after it may change freely. The file name, however, must
  // stand at the very start, which is why rfind is given position 0.
  EXPECT_NE(r.error.find(b.message), std::string::npos) << r.error;
  EXPECT_EQ(r.error.rfind("s.json: ", 0), 0u) << r.error;
}

// The large numbers are picked for what a careless cast would make of them: 4294967296 is 2^32 and
// would wrap to finger 0, a valid one; 2147483648 is one past the largest 32-bit integer;
// 18446744073709551615 would become -1 in a signed 64-bit frame. In the nesting case the brackets
// start at column 35 and three levels are already open, so column 160 holds the 126th bracket,
// which opens level 129, the first past the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadScripts,
    ::testing::Values(
        Bad{"Malformed", "{\n \"actions\": [ { \"do\": \"end\" }, ]\n}", "line 2, column"},
        Bad{"NotADocument", "[]", "/: expected { \"actions\""},
        Bad{"UnknownTop", R"({"actions":[],"extra":1})", "/extra: unknown key"},
        Bad{"NoDo", R"({"actions":[{"frame":1}]})", "/actions/0: missing \"do\""},
        Bad{"UnknownAction", R"({"actions":[{"do":"jump"}]})", "/actions/0/do: unknown action \"jump\""},
        Bad{"TwoTimings", R"({"actions":[{"do":"end","frame":1,"time":2}]})", "/actions/0: give at most one of"},
        Bad{"NegativeFrame", R"({"actions":[{"do":"end","frame":-1}]})", "/actions/0/frame: expected a frame number"},
        Bad{"BackInTime", R"({"actions":[{"do":"end","frame":5},{"do":"end","frame":4}]})",
            "/actions/1/frame: frame 4 comes before"},
        Bad{"TouchWithoutY", R"({"actions":[{"do":"touchBegin","x":1}]})", "/actions/0: missing \"y\""},
        Bad{"BadFinger", R"({"actions":[{"do":"touchBegin","x":1,"y":2,"finger":12}]})", "/actions/0/finger"},
        Bad{"PressWithoutPath", R"({"actions":[{"do":"press"}]})", "/actions/0: missing \"path\""},
        Bad{"UnknownKey", R"({"actions":[{"do":"keyDown","key":"banana"}]})", "/actions/0/key: unknown key \"banana\""},
        Bad{"UnknownEvent", R"({"actions":[{"do":"waitEvent","event":"Nope"}]})",
            "/actions/0/event: unknown event \"Nope\""},
        Bad{"BadTimeout", R"({"actions":[{"do":"waitEvent","event":"RoundBegin","timeout":0}]})", "/actions/0/timeout"},
        Bad{"ArgumentNotInt", R"({"actions":[{"do":"call","path":"a","operation":"b","argument":"1"}]})",
            "/actions/0/argument: expected an integer"},
        Bad{"StrayKey", R"({"actions":[{"do":"end","path":"x"}]})",
            "/actions/0/path: unknown key \"path\" for \"end\""},
        // What came in from outside: numbers past every range, never wrapped round or thrown.
        Bad{"NumberBeyondDouble", R"({"actions":[{"do":"end","time":1e400}]})",
            "line 1, column 32: malformed JSON: number overflow"},
        Bad{"FingerPast32Bits", R"({"actions":[{"do":"touchBegin","x":1,"y":2,"finger":4294967296}]})",
            "/actions/0/finger: expected a finger id from 0 to 9"},
        Bad{"FingerNegative", R"({"actions":[{"do":"touchBegin","x":1,"y":2,"finger":-1}]})",
            "/actions/0/finger: expected a finger id from 0 to 9"},
        Bad{"ArgumentPast32Bits", R"({"actions":[{"do":"call","path":"a","operation":"b","argument":2147483648}]})",
            "/actions/0/argument: expected an integer of 32 bits"},
        Bad{"FramePast64Bits", R"({"actions":[{"do":"end","frame":18446744073709551615}]})",
            "/actions/0/frame: expected a frame number from 0 to"},
        Bad{"AfterAsFloat", R"({"actions":[{"do":"end","after":1.5}]})", "/actions/0/after: expected a frame number"},
        Bad{"HugeTimeout", R"({"actions":[{"do":"waitEvent","event":"RoundBegin","timeout":1e300}]})",
            "/actions/0/timeout: expected more than 0 and at most"},
        Bad{"TouchFarOffTheCanvas", R"({"actions":[{"do":"touchBegin","x":1e300,"y":2}]})",
            "/actions/0/x: expected a canvas position"},
        Bad{"InvalidUtf8", "{\"actions\":[{\"do\":\"\xff\"}]}", "malformed JSON"},
        Bad{"NestedTooDeep",
            "{\"actions\":[{\"do\":\"end\",\"comment\":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
            "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
            "line 1, column 160: nested deeper than 128 levels"}),
    [](const ::testing::TestParamInfo<Bad>& p) { return std::string(p.param.name); });

// Files that are not scripts at all are refused before a byte of them is parsed.
TEST(ScriptFiles, DevicesFoldersAndHugeFilesAreRefusedWithoutReadingThem) {
  const std::string big = ::testing::TempDir() + "/big-script.json";
  {
    std::FILE* f = std::fopen(big.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Seeking to the limit and writing one byte gives a file of exactly one byte too many, without
    // writing 4 MiB of content.
    std::fseek(f, long(kMaxScriptBytes), SEEK_SET);
    std::fputc(' ', f);
    std::fclose(f);
  }
  struct Case {
    std::string file;
    const char* reason;
  };
  // /dev/zero never ends, so a loader that read before checking the file's kind would not return.
  // The temporary directory varies, so the big file's reason leaves its folder out.
  for (const Case& c : {Case{"/dev/zero", "/dev/zero: not a regular file"}, Case{"/tmp", "/tmp: not a regular file"},
                        Case{big, "big-script.json: larger than the limit of 4 MiB"},
                        Case{"/nonexistent/s.json", "/nonexistent/s.json: cannot be read"}}) {
    SCOPED_TRACE(c.file);
    const ScriptParseResult r = LoadScript(c.file, kVocab);
    EXPECT_FALSE(r.script);
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
  }
  std::remove(big.c_str());
}

// Turns each call into a line of text that starts with the frame. The calls carry no frame number,
// so the test sets the frame field before it steps the player. Action kinds appear as their enum
// numbers, so reordering that enum changes the expected logs.
struct RecordingHost : ScriptHost {
  std::vector<std::string> log;
  std::map<std::string, int64_t> events;
  int64_t frame = 0;
  void Touch(ScriptActionKind k, int finger, Vec2 p) override {
    log.push_back(std::to_string(frame) + " touch" + std::to_string(int(k)) + " f" + std::to_string(finger) + " " +
                  std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
  }
  bool Button(ScriptActionKind k, std::string_view path) override {
    log.push_back(std::to_string(frame) + " button" + std::to_string(int(k)) + " " + std::string(path));
    return path != "missing";
  }
  void Key(std::string_view key, bool down) override {
    log.push_back(std::to_string(frame) + " key " + std::string(key) + (down ? " down" : " up"));
  }
  bool Call(std::string_view path, std::string_view op, int arg) override {
    log.push_back(std::to_string(frame) + " call " + std::string(path) + "." + std::string(op) + "(" +
                  std::to_string(arg) + ")");
    return true;
  }
  // Indexing the map adds a missing event with a count of 0, so an event that was never raised
  // reads as zero.
  int64_t EventCount(std::string_view e) override { return events[std::string(e)]; }
};

TEST(ScriptPlayer, PlaysActionsAtTheirFramesTimesAndAfterEvents) {
  const auto parsed = ParseScript("s.json", R"({"actions":[
      {"do":"touchBegin","frame":2,"x":540,"y":1500},
      {"do":"touchEnd","after":1,"x":540,"y":1500},
      {"do":"waitEvent","event":"RoundBegin","timeout":5},
      {"do":"press","path":"Canvas/X"},
      {"do":"release","afterSeconds":0.05,"path":"Canvas/X"},
      {"do":"keyDown","time":1.0,"key":"space"},
      {"do":"call","path":"Loop","operation":"ResetRound","argument":3},
      {"do":"end"},
      {"do":"keyUp","key":"space"}]})",
                                  kVocab);
  ASSERT_TRUE(parsed.script) << parsed.error;
  ScriptPlayer player(*parsed.script);
  RecordingHost host;
  const double dt = 1.0 / 60.0;
  for (int f = 1; f <= 120 && player.state() == ScriptPlayer::State::Running; ++f) {
    host.frame = f;
    // Frame f starts at (f - 1) / 60 s, so frame 1 is at time 0 and the script's time 1.0 falls on
    // frame 61.
    player.BeforeFrame(host, f, (f - 1) * dt, (f - 1) * dt);
    if (f == 6) host.events["RoundBegin"] = 1;  // raised during frame 6
  }
  EXPECT_EQ(player.state(), ScriptPlayer::State::Ended);
  // The touch ends one frame after it began, at 3. The event is raised after frame 6 was stepped,
  // so the wait sees it at 7 and the untimed press follows in that same frame. The release is due
  // 0.05 s later, three frames on, at 10. The key waits for 1.0 s, frame 61, and the untimed call
  // and end share that frame. The keyUp after the end leaves no line.
  EXPECT_EQ(host.log,
            (std::vector<std::string>{"2 touch0 f0 540,1500", "3 touch2 f0 540,1500", "7 button3 Canvas/X",
                                      "10 button4 Canvas/X", "61 key space down", "61 call Loop.ResetRound(3)"}));
}

// The host never raises PlayerHit, so the wait can finish only by its timeout. Steps are 0.1 s
// apart and the timeout is 0.5 s, so it expires long before the cap of 100 frames. With "continue"
// the player moves on to the end action, and so the run counts as ended and not as failed.
TEST(ScriptPlayer, AWaitThatTimesOutFailsTheRunUnlessToldToContinue) {
  for (const bool fail : {true, false}) {
    const std::string text =
        std::string(R"({"actions":[{"do":"waitEvent","event":"PlayerHit","timeout":0.5,"onTimeout":")") +
        (fail ? "fail" : "continue") + R"("},{"do":"end"}]})";
    const auto parsed = ParseScript("s.json", text, kVocab);
    ASSERT_TRUE(parsed.script) << parsed.error;
    ScriptPlayer player(*parsed.script);
    RecordingHost host;
    for (int f = 1; f <= 100 && player.state() == ScriptPlayer::State::Running; ++f)
      player.BeforeFrame(host, f, f * 0.1, f * 0.1);
    EXPECT_EQ(player.state(), fail ? ScriptPlayer::State::Failed : ScriptPlayer::State::Ended);
    if (fail) {
      EXPECT_NE(player.failure().find("in vain"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace platform::headless
