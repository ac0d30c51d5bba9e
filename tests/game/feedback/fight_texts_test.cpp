// The fight's floating texts and markers: the damage labels' numbers and compliments, the labels
// and guard icons taking turns, the combo step markers and when they clear, and the event-driven
// prompt's pop-in, breathing, shrink and auto-hide in real time.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/combat/combat_fixture.h"
#include "game/feedback/combo_count_ui.h"
#include "game/feedback/combo_hit_ui.h"
#include "game/feedback/text_trigger.h"
#include "game/flow/level_selector.h"
#include "support/temp_dir.h"

namespace game {
namespace {

using testing::CombatTest;

TEST(ComboCountTexts, DamageAndComplimentFollowTheBlowAndTheOpponentsCondition) {
  struct Case {
    float damage;
    const char* shown;
  };
  for (const Case& c : {Case{0.0f, "-1"}, Case{0.4f, "-1"}, Case{1.0f, "-1"}, Case{12.9f, "-12"}, Case{250.7f, "-250"}})
    EXPECT_EQ(ComboCountUI::DamageText(c.damage), c.shown) << c.damage;

  struct Compliment {
    bool doubled;
    float condition;  // the opponent's; the compliment reads how worn it is (1 - condition)
    std::string shown;
  };
  for (const Compliment& c : {
           Compliment{false, 0.5f, "PERFECT!"},
           Compliment{false, 0.0f, "PERFECT!"},
           Compliment{false, 0.55f, "GOOD!"},  // worn exactly 0.45: not above it
           Compliment{false, 0.7f, "GOOD!"},
           Compliment{false, 0.8f, ""},  // worn exactly 0.2: not above it
           Compliment{false, 0.85f, ""},
           Compliment{false, 1.0f, ""},
           Compliment{true, 1.0f, "x2 ON FIRE!"},
           Compliment{true, 0.1f, "x2 ON FIRE!"},
       })
    EXPECT_EQ(ComboCountUI::Compliment(c.doubled, c.condition), c.shown) << c.doubled << " " << c.condition;
}

class FightTextsTest : public CombatTest {
 protected:
  void SetUp() override {
    MakeFight();
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    for (int i = 0; i < 3; ++i) labels.push_back(&MakeLabel(i, false));
    for (int i = 0; i < 2; ++i) icons.push_back(&MakeLabel(i, true));
  }
  void TearDown() override { LevelSelector::IsBonus = false; }

  // A label as the content builds one: its object's state machine, the number on its first child
  // and the compliment on that child's first child.
  ComboCountUI& MakeLabel(int order, bool guard) {
    engine::GameObject& o = world.CreateObject(guard ? "Icon" : "Label", &canvas.transform());
    o.SetActive(false);
    o.AddComponent<engine::RectTransform>();
    o.AddComponent<engine::CanvasGroup>().alpha = 0.0f;
    o.AddComponent<engine::Animator>().controller = guard ? "UI/GuardIcon" : "UI/ComboCount";
    engine::GameObject& count = world.CreateObject("Count", &o.transform());
    count.AddComponent<engine::RectTransform>();
    count.AddComponent<engine::Text>();
    engine::GameObject& compliment = world.CreateObject("Compliment", &count.transform());
    compliment.AddComponent<engine::RectTransform>();
    compliment.AddComponent<engine::Text>();
    auto& ui = o.AddComponent<ComboCountUI>();
    ui.order = order;
    ui.isGuard = guard;
    o.SetActive(true);
    return ui;
  }
  std::string Count(int i) const { return labels[size_t(i)]->countText->text.str(); }
  bool Showing(const ComboCountUI* ui) const { return ui->animator->GetCurrentAnimatorStateInfo(0).IsName("ShowTime"); }

  engine::GameObject& canvas = world.CreateObject("Canvas");
  std::vector<ComboCountUI*> labels;
  std::vector<ComboCountUI*> icons;
};

TEST_F(FightTextsTest, ThePlayersHitMomentsGoToTheLabelsInTurnWithTheBlowsDamageOnceItLands) {
  opponent->moveCondition = 1.0f;
  std::vector<int> shownBy;
  for (int hit = 1; hit <= 4; ++hit) {
    opponent->lastHitDamage = 99.0f;  // still the blow before at the hit moment
    player->HitMoment(0);
    opponent->lastHitDamage = float(10 * hit);
    Events::PlayerHit(0);
    Frames(1);
  }
  EXPECT_EQ(ComboCountUI::uiCount, 4);
  EXPECT_EQ(Count(0), "-40") << "hits 1 and 4";
  EXPECT_EQ(Count(1), "-20");
  EXPECT_EQ(Count(2), "-30");
  for (ComboCountUI* l : labels) EXPECT_TRUE(Showing(l));
  // A blow that lands with no hit moment of its own (a minion's turn, a missed label) changes nothing.
  opponent->lastHitDamage = 77.0f;
  Events::PlayerHit(0);
  EXPECT_EQ(Count(0), "-40");

  // Placed beside the opponent's head, a little to its left.
  const engine::Vec3 from = labels[0]->worldPosition - opponent->transform().Position();
  EXPECT_NEAR(from.y, 1.7f, 0.4f);
  EXPECT_NEAR(from.x, -0.5f, 0.4f);
}

// A label stands where the main camera sees its point while it shows; hidden, it stays where it stood
// (nobody sees it there), and it is placed again the frame it shows.
TEST_F(FightTextsTest, AShowingLabelStandsWhereTheCameraSeesItsPoint) {
  engine::GameObject& eye = world.CreateObject("Eye");
  eye.SetTag("MainCamera");
  const engine::Camera& camera = eye.AddComponent<engine::Camera>();
  eye.transform().SetLocalPosition(engine::Vec3(0.0f, 1.5f, -8.0f));
  ComboCountUI& label = *labels[0];
  auto* rect = label.GetComponent<engine::RectTransform>();
  auto* group = label.GetComponent<engine::CanvasGroup>();
  group->blocksRaycasts = false;  // as the content has it: a label never takes a touch
  auto where = [&] {
    const engine::Vec3 p = camera.WorldToScreenPoint(label.worldPosition);
    const engine::UiSpace space = engine::SpaceOf(canvas);
    return (engine::Vec2(p.x, p.y) - space.ToScreen(space.local.Min())) / space.scale;
  };
  opponent->moveCondition = 1.0f;
  player->HitMoment(0);
  Frames(10);
  ASSERT_GT(group->alpha, 0.0f);
  EXPECT_LT(glm::length(rect->anchoredPosition.Get() - where()), 2.0f);  // its point drifts after the placing
  Frames(90);                                                            // the label has faded out
  ASSERT_EQ(group->alpha, 0.0f);
  const engine::Vec2 stood = rect->anchoredPosition;
  eye.transform().SetLocalPosition(engine::Vec3(2.0f, 1.5f, -8.0f));
  Frames(1);
  EXPECT_EQ(rect->anchoredPosition.Get(), stood);
  player->HitMoment(0);
  player->HitMoment(0);
  player->HitMoment(0);  // its turn again
  Frames(10);
  ASSERT_GT(group->alpha, 0.0f);
  EXPECT_LT(glm::length(rect->anchoredPosition.Get() - where()), 2.0f);  // its point drifts after the placing
  EXPECT_NE(rect->anchoredPosition.Get(), stood);
}

TEST_F(FightTextsTest, TheComplimentShowsForAWornOpponentAndTheBoostAlwaysSaysOnFire) {
  engine::Text* compliment = labels[0]->complimentText.Get();
  ASSERT_TRUE(compliment);
  struct Case {
    bool doubled;
    float condition;
    bool drawn;
    const char* text;
  };
  const Case cases[] = {{false, 0.5f, true, "PERFECT!"},
                        {false, 0.7f, true, "GOOD!"},
                        {false, 0.85f, false, "GOOD!"},  // hidden, the last text kept
                        {true, 0.95f, true, "x2 ON FIRE!"}};
  for (const Case& c : cases) {
    player->isAttackDoubled = c.doubled;
    opponent->moveCondition = c.condition;
    ComboCountUI::uiCount = 0;
    player->HitMoment(0);
    EXPECT_EQ(compliment->Enabled(), c.drawn) << c.condition;
    EXPECT_EQ(compliment->text.str(), c.text) << c.condition;
  }
}

TEST_F(FightTextsTest, TheGuardIconsTakeTurnsBesideAFreshPlayerOnly) {
  const engine::Vec3 home = icons[0]->worldPosition;
  player->moveCondition = 0.75f;
  opponent->HitMoment(0);
  Frames(1);
  EXPECT_EQ(ComboCountUI::guardCount, 1);
  EXPECT_EQ(icons[0]->worldPosition, home) << "no icon at a condition of 0.75";
  EXPECT_FALSE(Showing(icons[0]) || Showing(icons[1]));

  player->moveCondition = 0.8f;
  opponent->HitMoment(0);  // guardCount 1: the second icon
  Frames(1);
  EXPECT_TRUE(Showing(icons[1]));
  EXPECT_FALSE(Showing(icons[0]));
  opponent->HitMoment(0);
  Frames(1);
  EXPECT_TRUE(Showing(icons[0]));
  const engine::Vec3 from = icons[0]->worldPosition - player->transform().Position();
  EXPECT_GE(from.y, 1.75f - 1e-4f) << "the upper half only";
  EXPECT_NEAR(from.x, 0.5f, 0.36f);
  for (ComboCountUI* l : labels) EXPECT_FALSE(Showing(l)) << "the count labels hear the player only";
}

TEST_F(FightTextsTest, TheStepMarkersLightOnTheirStepAndClearAtTheRightMoments) {
  std::vector<engine::GameObject*> playerLit, opponentLit;
  for (bool isPlayer : {true, false}) {
    for (int i = 0; i < 3; ++i) {
      engine::GameObject& o = world.CreateObject("Step", &canvas.transform());
      o.SetActive(false);
      auto& m = o.AddComponent<ComboHitUI>();
      m.isPlayer = isPlayer;
      m.index = i;
      engine::GameObject& lit = world.CreateObject("Lit", &o.transform());
      lit.SetActive(false);
      o.SetActive(true);
      (isPlayer ? playerLit : opponentLit).push_back(&lit);
    }
  }
  auto lit = [](const std::vector<engine::GameObject*>& row) {
    std::string s;
    for (const engine::GameObject* o : row) s += o->ActiveSelf() ? '*' : '.';
    return s;
  };
  struct Step {
    const char* what;
    std::function<void()> raise;
    const char* player;
    const char* opponent;
  };
  const Step steps[] = {
      {"the player's opening blow", [] { Events::PlayerHit(0); }, "*..", "..."},
      {"the player's third blow", [] { Events::PlayerHit(2); }, "*.*", "..."},
      {"the opponent's second blow", [] { Events::OpponentHit(1); }, "*.*", ".*."},
      {"the player made ready", [] { Events::PlayerReady(0); }, "...", ".*."},
      {"the player's second blow", [] { Events::PlayerHit(1); }, ".*.", ".*."},
      {"a step no marker stands for", [] { Events::PlayerHit(3); }, ".*.", ".*."},
      {"the round reset", [] { Events::RoundReset(1); }, "...", "..."},
  };
  for (const Step& s : steps) {
    s.raise();
    EXPECT_EQ(lit(playerLit), s.player) << s.what;
    EXPECT_EQ(lit(opponentLit), s.opponent) << s.what;
  }
}

class TextTriggerTest : public CombatTest {
 protected:
  void SetUp() override {
    world.time().timeScale = 0.0f;  // everything of the prompt runs in real time
    o.SetActive(false);
    o.transform().SetLocalScale(engine::Vec3(0.0f));
    prompt = &o.AddComponent<TextTrigger>();
    prompt->playOn = {EventName::RoundReset};
    prompt->stopOn = {EventName::RoundBegin};
    o.SetActive(true);
  }
  void TearDown() override { LevelSelector::IsBonus = false; }
  float Scale() const { return o.transform().LocalScale().x; }
  // The smallest and largest scale over the next `seconds`.
  std::pair<float, float> Range(float seconds) {
    float lo = 10.0f, hi = -10.0f;
    for (int i = 0; i < int(seconds * 60.0f); ++i) {
      Frames(1);
      lo = std::min(lo, Scale());
      hi = std::max(hi, Scale());
    }
    return {lo, hi};
  }

  engine::GameObject& o = world.CreateObject("Prompt");
  TextTrigger* prompt = nullptr;
};

TEST_F(TextTriggerTest, ItPopsInOnItsEventsBreathesAndShrinksAwayOnItsStopEvents) {
  prompt->playDelay = 0.2f;
  Events::RoundReset(1);
  Frames(10);
  EXPECT_EQ(Scale(), 0.0f) << "the delay first";
  Frames(20);
  EXPECT_GT(Scale(), 0.9f) << "popped in a quarter of a second after the delay";
  const auto [lo, hi] = Range(2.0f);
  EXPECT_NEAR(lo, 0.95f, 0.01f) << "breathing";
  EXPECT_NEAR(hi, 1.05f, 0.04f);  // the out-back pop overshoots a little on its way in

  Events::RoundBegin(0);
  Frames(20);
  EXPECT_EQ(Scale(), 0.0f);
  EXPECT_EQ(Range(1.0f).second, 0.0f) << "no breath after the stop";
}

TEST_F(TextTriggerTest, AnAutoHideTimeShrinksItAndABonusLevelCanKeepItAway) {
  prompt->autoHideTime = 1.0f;
  prompt->Set(0);
  Frames(40);
  EXPECT_GT(Scale(), 0.9f);
  Frames(40);
  EXPECT_EQ(Scale(), 0.0f) << "hidden a second after it showed, and a quarter to shrink";

  // Shown again while it breathes: the countdown starts over.
  prompt->Set(0);
  Frames(45);
  prompt->Set(0);
  Frames(45);
  EXPECT_GT(Scale(), 0.9f);

  prompt->Unset(0);
  Frames(20);
  prompt->dontShowOnBonusLevel = true;
  LevelSelector::IsBonus = true;
  prompt->PublicCall();
  Frames(30);
  EXPECT_EQ(Scale(), 0.0f) << "stays as it was";
}

// Content names a prompt's events; a name that is no event refuses the file rather than leaving a
// prompt that never shows.
TEST(TextTriggerContent, EventListsTakeNamesOrValuesAndRefuseUnknownNames) {
  struct Case {
    const char* playOn;
    bool built;
  };
  for (const Case& c :
       {Case{R"(["RoundReset", 61])", true}, Case{R"(["RoundRest"])", false}, Case{R"([true])", false}}) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.Path() + "/resources");
    testsupport::WriteFile(
        dir.Path() + "/resources/Prompt.json",
        std::string(R"({"root": {"name": "Prompt", "components": [{"type": "TextTrigger", "playOn": )") + c.playOn +
            "}]}}");
    engine::LogCapture log;
    engine::World world(engine::WorldOptions{dir.Path(), 1});
    engine::GameObject* o = world.Instantiate("Prompt");
    ASSERT_EQ(o != nullptr, c.built) << c.playOn << "\n" << log.All();
    if (!o) {
      EXPECT_TRUE(log.Contains("playOn")) << log.All();
      continue;
    }
    EXPECT_EQ(o->GetComponent<TextTrigger>()->playOn,
              (std::vector<EventName>{EventName::RoundReset, EventName::RoundBegin}));
  }
}

}  // namespace
}  // namespace game
