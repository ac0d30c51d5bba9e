// The bot on the real finish-him panel: it reads the needle, allows for its coasting and aims its
// tap; how close it comes follows its skill.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/bot/player_bot.h"
#include "game/combat/bar_controller.h"
#include "game/combat/bar_panel.h"
#include "game/combat/combat_fixture.h"

namespace game {
namespace {

// Plays the finishing phase with a bot of a given skill: Grades reopens the panel, steps bot and
// world together until the needle rests and tallies the result, and Mean reduces a tally to one
// number so that skills can be compared.
class BotFinishTest : public testing::CombatTest {
 protected:
  void SetUp() override {
    MakeFight();
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject* root = world.Instantiate("UI/BarPanel", &canvas.transform());
    // A failed ASSERT returns from SetUp at once, before root is dereferenced, and gtest then
    // skips the test body.
    ASSERT_NE(root, nullptr);
    panel = root->GetComponent<BarPanel>();
    bar = panel->barController.Get();
    ASSERT_NE(bar, nullptr);
  }
  // The grades of `trials` finishing phases, the panel opened afresh for each.
  std::map<int, int> Grades(float skill, int trials) {
    PlayerBot bot(skill, 17);
    EngineBotHands hands(world);
    std::map<int, int> grades;
    for (int i = 0; i < trials; ++i) {
      panel->ClosePanel(0);
      Events::FinishHim(0);
      EXPECT_TRUE(panel->isActive);
      bool tapped = false;
      // At most 600 frames, ten seconds at 1/60 s each; a bot that has not tapped by then fails
      // the check after the loop.
      for (int f = 0; f < 600; ++f) {
        // The bot acts before the frame runs, so that frame can already process the touches it
        // feeds.
        bot.Tick(ReadBotView(), 1.0f / 60.0f, hands);
        Frames(1);
        if (!BarPanel::WaitingForBarTap) tapped = true;
        // The tap alone does not end the trial: the grade is read only once the needle is no
        // longer slowing down.
        if (tapped && !bar->IsSlowingDown()) break;
      }
      EXPECT_TRUE(tapped);
      ++grades[bar->GetCurrentResult()];
      Frames(6);  // its finger lifts
    }
    return grades;
  }
  static double Mean(const std::map<int, int>& grades) {
    double sum = 0, n = 0;
    // The tally {3: 1, 5: 3} gives (3 + 15) / 4 = 4.5; an empty one would divide zero by zero and
    // give NaN.
    for (const auto& [g, count] : grades) sum += g * count, n += count;
    return sum / n;
  }

  engine::GameObject& canvas = world.CreateObject("Canvas");
  BarPanel* panel = nullptr;
  BarController* bar = nullptr;
};

TEST_F(BotFinishTest, ASharpBotStopsTheNeedleInTheGreenAndAClumsyOneAllOverTheBar) {
  const std::map<int, int> sharp = Grades(1.0f, 20);
  const std::map<int, int> fair = Grades(0.5f, 30);
  const std::map<int, int> clumsy = Grades(0.0f, 30);
  auto show = [](const std::map<int, int>& g) {
    std::string s;
    for (const auto& [grade, count] : g) s += " " + std::to_string(grade) + ":" + std::to_string(count);
    return s;
  };
  std::printf("[ bar      ] grades at skill 1:%s; at 0.5:%s; at 0:%s\n", show(sharp).c_str(), show(fair).c_str(),
              show(clumsy).c_str());
  EXPECT_EQ(sharp, (std::map<int, int>{{5, 20}}));
  EXPECT_GT(Mean(fair), Mean(clumsy));
  EXPECT_LT(Mean(fair), 5.0);
  EXPECT_GE(clumsy.size(), 3u) << "a clumsy bot's grades spread";
  // at() throws on a missing key, so count() is asked first.
  EXPECT_GT(clumsy.count(5) ? clumsy.at(5) : 0, 0) << "and it still hits the green at times";
}

}  // namespace
}  // namespace game
