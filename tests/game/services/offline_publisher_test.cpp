// The offline publisher: analytics lines, A/B groups from file and command line, advertisement
// answers by policy, by script and by the player in the simulated window.
#include "game/services/offline_publisher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Runs an OfflinePublisher against a temporary folder and a bare World, and checks what it writes,
// logs and answers. A test first puts its input files in the folder, then builds the publisher,
// then makes requests and steps frames, because answers arrive when the publisher is updated on a
// later frame and not inside the request. Publishers held as locals are stepped through Frame,
// while those installed with SetPublisher are stepped by the world itself. The folder and the
// world belong to the fixture, so two publishers in one test see the same files and the same frame
// count.
class OfflinePublisherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so different tests do not share files. Whatever an
    // aborted run left there is removed first, because the analytics file is compared as a whole.
    folder = fs::temp_directory_path() /
             ("brio-publisher-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    // An installed publisher is global and would outlive its test. It goes first, while its folder
    // and the world still exist, so the next test does not inherit it.
    SetPublisher(nullptr);
    fs::remove_all(folder);
  }
  OfflinePublisherOptions Options(std::string ads = "grant") {
    OfflinePublisherOptions o;
    o.saveFolder = folder.string();
    o.ads = std::move(ads);
    return o;
  }
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before a publisher built on the next line reads it.
  void Write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }
  // A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
  // comparison in the test.
  std::string Read(const std::string& name) {
    std::ifstream in(folder / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs a frame of the world and pumps the publisher as the engine would.
  void Frame(OfflinePublisher& p, float seconds = 1.0f / 60) {
    // The world steps first, so Update receives the new frame number: 1 after the first call. In
    // the other order a request would be pumped once more with the number of the frame it was made
    // in, and would wait a frame longer.
    world.Frame(seconds);
    p.Update(world.time().frameCount, seconds);
  }

  fs::path folder;
  engine::World world;
};

TEST_F(OfflinePublisherTest, AnalyticsCallsBecomeJsonLinesInTheFileAndTheLog) {
  OfflinePublisher p(Options());
  engine::LogCapture log;
  // Brings the frame count to 1, the "frame" in the expected lines. Update is not called here, so
  // analytics do not depend on the publisher being pumped.
  world.Frame(1.0f / 60);
  p.LogLevelStarted("3001", {{"bar_speed_level", 2}});
  p.LogLevelSucceeded("3001", 0, {{"bar_speed_level", 2}});
  p.LogEvent("power_upgrade", {{"level", 4}, {"cost", 300}});
  // The keys come out in alphabetical order because the JSON library sorts object members: cost
  // precedes level although it was passed second. The publisher is still alive here, so each line
  // has to reach the file without waiting for its destructor.
  EXPECT_EQ(Read(OfflinePublisher::kAnalyticsFile),
            "{\"call\":\"LogLevelStarted\",\"frame\":1,\"levelID\":\"3001\",\"parameters\":{\"bar_speed_level\":2}}\n"
            "{\"call\":\"LogLevelSucceeded\",\"frame\":1,\"levelID\":\"3001\",\"parameters\":{\"bar_speed_level\":2},"
            "\"seconds\":0}\n"
            "{\"call\":\"LogEvent\",\"eventName\":\"power_upgrade\",\"frame\":1,\"parameters\":{\"cost\":300,\"level\":"
            "4}}\n");
  EXPECT_TRUE(log.Contains("Analytics: {\"call\":\"LogEvent\",\"eventName\":\"power_upgrade\""));
}

TEST_F(OfflinePublisherTest, AnalyticsGoOnInTheLogWhenTheFileCannotBeWritten) {
  OfflinePublisherOptions o = Options();
  // Neither level of this path exists, so opening the file fails. Two events must then give one
  // complaint but two analytics lines in the log.
  o.saveFolder = (folder / "missing" / "deeper").string();
  OfflinePublisher p(o);
  engine::LogCapture log;
  p.LogEvent("character_equip", {});
  p.LogEvent("character_equip", {});
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const std::string& l) { return l.find("cannot write") != std::string::npos; }),
            1);
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const std::string& l) { return l.find("Analytics: {") != std::string::npos; }),
            2);
}

TEST_F(OfflinePublisherTest, AbGroupsComeFromTheFileAndTheCommandLineWhichWins) {
  Write(OfflinePublisher::kAbTestsFile, R"({"use_minions": 1, "adaptive_difficulty": 2, "odd": "x"})");
  OfflinePublisherOptions o = Options();
  // The first entry collides with the file's 2 and must win with 1. The last three are malformed
  // in different ways: no equals sign, no name, and a group that is not an integer.
  o.abOverrides = {"adaptive_difficulty=1", "new_test=7", "broken", "=3", "bad=1.5"};
  // Starts capturing before the publisher is built, so that complaints made while it loads its
  // groups are caught too.
  engine::LogCapture log;
  OfflinePublisher p(o);
  EXPECT_EQ(p.GetGroupForABTest("use_minions"), 1);
  EXPECT_EQ(p.GetGroupForABTest("adaptive_difficulty"), 1);
  EXPECT_EQ(p.GetGroupForABTest("new_test"), 7);
  EXPECT_EQ(p.GetGroupForABTest("never_heard_of"), 0);
  EXPECT_EQ(p.GetGroupForABTest("odd"), 0);
  EXPECT_TRUE(log.Contains("\"odd\" is not an integer"));
  EXPECT_TRUE(log.Contains("\"broken\" is not NAME=GROUP"));
  EXPECT_TRUE(log.Contains("\"=3\" is not NAME=GROUP"));
  EXPECT_TRUE(log.Contains("\"bad=1.5\" is not NAME=GROUP"));
  // The panel lists every test with where its group came from.
  std::map<std::string, std::string> sources;
  for (const auto& t : p.DebugState().abTests) sources[t.name] = t.source;
  // Neither the file nor the command line names never_heard_of, so it is listed because it was
  // asked for above. The malformed overrides leave no entry, and odd falls back to the default
  // although the file names it.
  EXPECT_EQ(sources, (std::map<std::string, std::string>{{"use_minions", "file"},
                                                         {"adaptive_difficulty", "command line"},
                                                         {"new_test", "command line"},
                                                         {"never_heard_of", "default"},
                                                         {"odd", "default"}}));
}

TEST_F(OfflinePublisherTest, ABrokenAbFileGivesTheControlGroupWithALogLine) {
  // Text that does not parse and valid JSON of the wrong type, such as an array, must end in the
  // same log line and group 0.
  for (const char* text : {"{not json", "[1, 2]", ""}) {
    Write(OfflinePublisher::kAbTestsFile, text);
    engine::LogCapture log;
    OfflinePublisher p(Options());
    EXPECT_EQ(p.GetGroupForABTest("use_minions"), 0) << text;
    EXPECT_TRUE(log.Contains("is not a JSON object")) << text;
  }
}

TEST_F(OfflinePublisherTest, AGroupChosenInThePanelAppliesFromTheNextStart) {
  Write(OfflinePublisher::kAbTestsFile, R"({"use_minions": 0, "other": 3})");
  OfflinePublisher first(Options());
  first.ShowABTestPanel();
  EXPECT_TRUE(first.DebugState().abPanelOpen);
  first.SetGroupForNextRun("use_minions", 1);
  EXPECT_EQ(first.GetGroupForABTest("use_minions"), 0);
  // Built while the first publisher is still alive, so the choice must already have been saved
  // when it was made. The untouched test keeping its 3 shows that saving one group preserves the
  // rest of the file.
  OfflinePublisher second(Options());
  EXPECT_EQ(second.GetGroupForABTest("use_minions"), 1);
  EXPECT_EQ(second.GetGroupForABTest("other"), 3);
}

TEST_F(OfflinePublisherTest, RewardedRequestsAreAnsweredOnceOnALaterFrameByThePolicy) {
  struct Case {
    const char* policy;
    bool rewarded;
  };
  for (const Case c : {Case{"grant", true}, Case{"deny", false}}) {
    OfflinePublisher p(Options(c.policy));
    std::vector<bool> answers;
    int closed = 0;
    Frame(p);
    // Asked after a frame has run, so the request carries the current frame number. The answer is
    // due once that number grows, however often Update is called before then; the second Frame
    // below checks that it is not repeated.
    p.ShowRewardedAd(
        "Claim5x", [&](bool r) { answers.push_back(r); }, [&] { ++closed; });
    p.Update(world.time().frameCount, 0.0f);  // a second pump in the same frame answers nothing
    EXPECT_TRUE(answers.empty()) << c.policy;
    Frame(p);
    Frame(p);
    EXPECT_EQ(answers, std::vector<bool>{c.rewarded}) << c.policy;
    EXPECT_EQ(closed, 1) << c.policy;
    EXPECT_EQ(p.DebugState().recentAds.back().answer, c.rewarded ? "rewarded" : "not rewarded");
  }
}

TEST_F(OfflinePublisherTest, ScriptedAnswersAreUsedInOrderThenDenied) {
  // Yields three answers: grant, deny, grant. Comment lines and blank lines are skipped,
  // surrounding spaces are trimmed and a trailing comment is cut off.
  Write("answers.txt", "# first two\ngrant\n  deny  \n\ngrant # last\n");
  engine::LogCapture log;
  OfflinePublisher p(Options((folder / "answers.txt").string()));
  EXPECT_EQ(p.DebugState().scriptedAnswersLeft, 3);
  std::vector<bool> answers;
  // All five requests are made before any frame and are answered together in the next one, in
  // order. The last two find the script empty and are denied.
  for (int i = 0; i < 5; ++i) p.ShowRewardedAd("HealUP", [&](bool r) { answers.push_back(r); }, {});
  Frame(p);
  EXPECT_EQ(answers, (std::vector<bool>{true, false, true, false, false}));
  EXPECT_TRUE(log.Contains("answers used up"));
}

// An answers file is taken whole or refused in one line with its place; the runners refuse the run
// (exit 2), and a publisher handed one anyway denies every request.
TEST_F(OfflinePublisherTest, ABadAnswersFileIsRefusedInOneLineAndDenies) {
  // One byte over the limit and nothing but a comment, so size is the only ground for refusing it.
  Write("big.txt", std::string(kMaxAdAnswersBytes + 1, '#'));
  Write("maybe.txt", "grant\n# a comment\nmaybe\n");
  // The literal is split because the hex escape would otherwise swallow the d and e of deny as
  // further digits. The explicit length is 6 + 2 + 5 = 13 bytes; the error shows the two control
  // bytes as question marks.
  Write("binary.txt", std::string("grant\n\x01\x02"
                                  "deny\n",
                                  13));
  struct Case {
    std::string file;
    const char* reason;
  };
  for (const Case& c :
       {Case{(folder / "nope.txt").string(), "nope.txt: cannot be read"},
        Case{"/dev/zero", "/dev/zero: not a regular file"}, Case{folder.string(), ": not a regular file"},
        Case{(folder / "big.txt").string(), "big.txt: larger than the limit of 1 MiB"},
        Case{(folder / "maybe.txt").string(), "maybe.txt: line 3: expected grant or deny, found \"maybe\""},
        Case{(folder / "binary.txt").string(), "binary.txt: line 2: expected grant or deny, found \"??deny\""}}) {
    SCOPED_TRACE(c.file);
    std::vector<bool> answers;
    std::string error;
    EXPECT_FALSE(ReadAdAnswers(c.file, answers, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    engine::LogCapture log;
    OfflinePublisher p(Options(c.file));
    EXPECT_TRUE(log.Contains("Advertisement answers refused"));
    // Starts as true, so the check below passes only if the callback really ran and brought a
    // denial.
    bool answer = true;
    p.ShowRewardedAd("ExtraHit", [&](bool r) { answer = r; }, {});
    Frame(p);
    EXPECT_FALSE(answer);
  }
}

TEST_F(OfflinePublisherTest, ARequestMadeInsideACallbackWaitsForTheNextFrame) {
  OfflinePublisher p(Options());
  std::vector<int64_t> answeredOn;
  // Asked at frame 0 and answered at frame 1. The inner request is made while Update is running
  // callbacks, so it belongs to frame 1 and must wait for frame 2 instead of being answered in the
  // same pass.
  p.ShowRewardedAd("UpgradeHealth",
                   [&](bool) {
                     answeredOn.push_back(world.time().frameCount);
                     p.ShowRewardedAd("UpgradePower", [&](bool) { answeredOn.push_back(world.time().frameCount); }, {});
                   },
                   {});
  Frame(p);
  Frame(p);
  EXPECT_EQ(answeredOn, (std::vector<int64_t>{1, 2}));
}

TEST_F(OfflinePublisherTest, InterstitialsNeverHoldTheGameUp) {
  OfflinePublisher p(Options("deny"));
  EXPECT_FALSE(p.IsInterstitialAvailable());
  int closed = 0;
  // The deny policy concerns rewards: an interstitial still reports that it closed, on the next
  // frame, so a game waiting for that callback carries on.
  p.ShowInterstitialAd("RoundBegin", [&] { ++closed; });
  EXPECT_EQ(closed, 0);
  Frame(p);
  EXPECT_EQ(closed, 1);
  p.ShowInterstitialAd("RoundBegin", {});  // no closed callback is fine
  Frame(p);
  EXPECT_EQ(p.DebugState().recentAds.back().answer, "closed");
}

TEST_F(OfflinePublisherTest, ThePlayerWatchesTheSimulatedAdToTheEndOrClosesItEarly) {
  OfflinePublisherOptions o = Options("player");
  o.simulatedAdSeconds = 0.5f;
  OfflinePublisher p(o);
  std::vector<bool> answers;
  p.ShowRewardedAd("PowerBoost2", [&](bool r) { answers.push_back(r); }, {});
  EXPECT_EQ(p.ShowingAd(), nullptr);
  Frame(p);
  ASSERT_NE(p.ShowingAd(), nullptr);
  EXPECT_EQ(p.ShowingAd()->placement, "PowerBoost2");
  // With the frame that opened it, at most 11/60, about 0.18 of the 0.5 seconds, has been shown.
  for (int i = 0; i < 10; ++i) Frame(p);
  EXPECT_FALSE(p.ShowingAd()->Complete());
  p.CloseShowingAd();  // too early: no reward
  EXPECT_TRUE(answers.empty());
  // Closing does not run the callback itself; the answer is delivered by the next update.
  Frame(p);
  EXPECT_EQ(answers, std::vector<bool>{false});

  p.ShowRewardedAd("PowerBoost2", [&](bool r) { answers.push_back(r); }, {});
  int interstitialClosed = 0;
  p.ShowInterstitialAd("RoundBegin", [&] { ++interstitialClosed; });
  Frame(p);
  for (int i = 0; i < 40; ++i) Frame(p);  // two thirds of a second: watched to the end
  ASSERT_TRUE(p.ShowingAd()->Complete());
  p.CloseShowingAd();
  // This one frame both delivers the reward and opens the interstitial that was queued behind it.
  Frame(p);
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
  // The interstitial waited its turn and shows next; closing it at once is fine.
  ASSERT_NE(p.ShowingAd(), nullptr);
  EXPECT_EQ(p.ShowingAd()->kind, SimulatedAd::Kind::Interstitial);
  p.CloseShowingAd();
  Frame(p);
  EXPECT_EQ(interstitialClosed, 1);
  EXPECT_EQ(p.ShowingAd(), nullptr);
}

TEST_F(OfflinePublisherTest, TheFrontsReachTheInstalledServicesAndTheWorldPumpsThem) {
  SetPublisher(std::make_unique<OfflinePublisher>(Options("grant")));
  EXPECT_EQ(Vantor::Analytics::Analytics::GetGroupForABTest("use_minions"), 0);
  bool answer = false;
  int calls = 0;
  VantorAdManager::Instance().ShowRewardedAd("CharacterShopItem", [&](bool r) {
    answer = r;
    ++calls;
  });
  // No Update call here: the world pumps the installed publisher. The second frame would reveal a
  // repeated answer.
  world.Frame(1.0f / 60);
  world.Frame(1.0f / 60);
  EXPECT_TRUE(answer);
  EXPECT_EQ(calls, 1);
  Vantor::Analytics::Analytics::LogEvent("player_resurrection", {{"level", 3}});
  EXPECT_NE(Read(OfflinePublisher::kAnalyticsFile).find("player_resurrection"), std::string::npos);
}

// The simulated advertisement covers the game as a phone's does: the game's time (scaled and real)
// stands still under it while its own countdown runs, and goes on once it is closed; a pause stops
// the countdown too.
TEST_F(OfflinePublisherTest, TheGameStandsStillUnderTheSimulatedAdWhileItsCountdownRuns) {
  OfflinePublisherOptions o = Options("player");
  o.simulatedAdSeconds = 0.5f;
  SetPublisher(std::make_unique<OfflinePublisher>(o));
  auto& p = dynamic_cast<OfflinePublisher&>(Publisher());
  std::vector<bool> answers;
  VantorAdManager::Instance().ShowRewardedAd("HealUP", [&](bool r) { answers.push_back(r); });
  world.Frame(1.0f / 60);
  ASSERT_NE(p.ShowingAd(), nullptr);
  // Both clocks are read after the advertisement has opened, so the frame that opened it is
  // already counted in them.
  const double time = world.time().time;
  const double real = world.time().realtimeSinceStartup;
  world.time().paused = true;
  // A full second of frames, twice the countdown's length, so a countdown that ignored the pause
  // would be noticed.
  for (int i = 0; i < 60; ++i) world.Frame(1.0f / 60);
  EXPECT_FLOAT_EQ(p.ShowingAd()->secondsShown, 0.0f) << "paused, the countdown waits";
  world.time().paused = false;
  // 40/60, about 0.67 seconds, is enough to finish the 0.5 second countdown while the game's
  // clocks must not move at all.
  for (int i = 0; i < 40; ++i) world.Frame(1.0f / 60);
  EXPECT_DOUBLE_EQ(world.time().time, time);
  EXPECT_DOUBLE_EQ(world.time().realtimeSinceStartup, real);
  ASSERT_TRUE(p.ShowingAd()->Complete()) << "its own time went on";
  p.CloseShowingAd();
  world.Frame(1.0f / 60);
  EXPECT_EQ(answers, std::vector<bool>{true});
  world.Frame(1.0f / 60);
  EXPECT_GT(world.time().time, time) << "closed, the game goes on";
}

TEST_F(OfflinePublisherTest, TheObserverSeesAnalyticsAndAds) {
  OfflinePublisher p(Options());
  std::vector<std::string> seen;
  p.SetObserver(
      [&](std::string_view kind, const nlohmann::json& f) { seen.push_back(std::string(kind) + " " + f.dump()); });
  p.LogEvent("health_upgrade", {{"level", 1}});
  p.ShowRewardedAd("UpgradeHealth", [](bool) {}, {});
  Frame(p);
  // One notice for the analytics call and two for the advertisement: its request, then its answer
  // a frame later.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NE(seen[0].find("analytics {\"call\":\"LogEvent\""), std::string::npos) << seen[0];
  EXPECT_EQ(seen[1], "ad {\"placement\":\"UpgradeHealth\",\"request\":\"rewarded\"}");
  EXPECT_EQ(seen[2], "ad {\"answer\":\"rewarded\",\"placement\":\"UpgradeHealth\",\"rewarded\":true}");
}

}  // namespace
}  // namespace game
