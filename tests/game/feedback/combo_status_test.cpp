// The combo scoring and its sign rows: inputs reaching the combo predictor, signs per input, the
// pop of a finished combo and the round-robin of rows, fresh starts, the guard and the tired shake,
// the icons per control scheme, and the combo text.
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/combat/combat_fixture.h"
#include "game/core/game_settings.h"
#include "game/feedback/combo_sign.h"
#include "game/feedback/combo_status_controller.h"
#include "game/flow/game_loop.h"

namespace game {
namespace {

using testing::CombatTest;

// Plays decided inputs through the event hub and checks what the combo sign rows and the fighters
// make of them. A test builds its rows with MakeRows, raises inputs and lets frames pass with
// Input, then reads the controller's lists through Shown and Alpha. Where inputs are raised,
// MakeFight comes before the rows, because the inputs end as attacks of its fighters. The play
// scheme, the predictor's input queue and the game loop's flags live outside the fixture, so a
// test that depends on one sets or clears it itself.
class ComboStatusTest : public CombatTest {
 protected:
  // IsGameStarted is static and the combo text test turns it on, so without this reset a later
  // test would start with a round already running.
  void TearDown() override { GameLoop::ResetStatics(); }
  // A controller with `rows` rows, each holding its first sign.
  ComboStatusController& MakeRows(int rows, int rowsWithoutSigns = 0) {
    engine::GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject& o = world.CreateObject("ComboSigns", &canvas.transform());
    // The object stays off until its rows, signs and sprite names are all in place, so the
    // controller first becomes active with a complete setup.
    o.SetActive(false);
    o.AddComponent<engine::RectTransform>();
    o.AddComponent<engine::CanvasGroup>();
    auto& c = o.AddComponent<ComboStatusController>();
    c.buttonA = "x";
    c.buttonB = "o";
    // Touch type n has its sprite at index n - 1: type 5 shows "touch5", while type 42 lies past
    // the ten entries and has none.
    for (int t = 1; t <= 10; ++t) c.signSprite.push_back("touch" + std::to_string(t));
    for (int r = 0; r < rows; ++r) {
      engine::GameObject& row = world.CreateObject("Row" + std::to_string(r), &o.transform());
      row.AddComponent<engine::RectTransform>();
      row.AddComponent<engine::CanvasGroup>().alpha = 0.0f;
      engine::GameObject& sign = world.CreateObject("Sign", &row.transform());
      auto& rect = sign.AddComponent<engine::RectTransform>();
      rect.anchoredPosition = {-120.0f, 0.0f};
      rect.sizeDelta = {100.0f, 100.0f};
      sign.AddComponent<engine::Image>();
      sign.AddComponent<ComboSign>();
      sign.SetActive(false);
      c.tap.push_back(&sign);
    }
    // These rows get no entry in tap, which leaves the controller with more child rows than first
    // signs.
    for (int r = 0; r < rowsWithoutSigns; ++r) {
      engine::GameObject& row = world.CreateObject("Bare" + std::to_string(r), &o.transform());
      row.AddComponent<engine::RectTransform>();
      row.AddComponent<engine::CanvasGroup>();
    }
    o.SetActive(true);
    return c;
  }
  // The event is handled before any frame runs, so passing 0 frames shows what the input alone
  // did, and a small number stops in the middle of an animation.
  void Input(int type, int frames = 12) {
    Events::PlayerInputDecided(type);
    Frames(frames);
  }
  // The touch types shown by a row's active signs, in order.
  std::vector<int> Shown(ComboStatusController& c, int row) {
    std::vector<int> out;
    // A row's first sign is in the list even while it is switched off, so only active signs count
    // as shown.
    for (auto& s : c.signList[size_t(row)])
      if (s && s->gameObject().ActiveSelf()) out.push_back(s->touchType);
    return out;
  }
  float Alpha(ComboStatusController& c, int row) { return c.canvasGroup[size_t(row)]->alpha; }
  // The combo played out and the player rested (nothing here restores its condition).
  void Rest() {
    // Two seconds of frames outlast the pop and the fade. The condition is then set to full, so
    // that tiredness cannot decide what happens to the next input.
    Frames(120);
    player->moveCondition = 1.0f;
  }
};

TEST_F(ComboStatusTest, ThreeInputsFillARowPopItAndHandTheNextInputToTheNextRow) {
  MakeFight();
  ComboStatusController& c = MakeRows(2);
  Input(1);
  EXPECT_EQ(Shown(c, 0), (std::vector<int>{1}));
  EXPECT_FLOAT_EQ(Alpha(c, 0), 1.0f);
  Input(2);
  // The third input completes the combo 1, 2, 1. Only one frame follows, so the row is read before
  // the pop and the fade have changed it much.
  Input(1, 1);
  EXPECT_EQ(Shown(c, 0), (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(c.signList[0].size(), 3u) << "the row grew by clones of its first sign";
  // The clones stand side by side.
  const float x1 = c.signList[0][1]->GetComponent<engine::RectTransform>()->anchoredPosition->x;
  const float x2 = c.signList[0][2]->GetComponent<engine::RectTransform>()->anchoredPosition->x;
  // The first sign stands at -120 and is 100 wide. Each clone is 110 further right, its width plus
  // a gap of 10: -120 + 110 = -10, then -10 + 110 = 100.
  EXPECT_FLOAT_EQ(x1, -10.0f);
  EXPECT_FLOAT_EQ(x2, 100.0f);
  // The finished row stays the active one while it pops, but the next input already belongs to the
  // row after it.
  EXPECT_EQ(c.currentPanel, 1);
  EXPECT_EQ(c.activePanel, 0);

  // The pop (real time) grows the row, then it fades out (game time).
  float biggest = 1.0f;
  // The largest scale over half a second is kept, because the exact frame of the peak does not
  // matter here.
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    biggest = std::max(biggest, c.panelTransform[0]->transform().LocalScale().x);
  }
  EXPECT_GT(biggest, 1.5f);
  EXPECT_FLOAT_EQ(c.panelTransform[0]->GetComponent<engine::RectTransform>()->anchoredPosition->y, 110.0f) << "it rose";
  Frames(60);
  EXPECT_FLOAT_EQ(Alpha(c, 0), 0.0f);

  // The next combo starts in the second row; the first keeps its count until it is current again.
  Rest();
  Input(2);
  EXPECT_EQ(Shown(c, 1), (std::vector<int>{2}));
  EXPECT_EQ(c.usedSignCount[0], 3);
}

TEST_F(ComboStatusTest, AnInputThatCannotContinueIsShownAsTheFirstSignOfAFreshRow) {
  MakeFight();
  ComboStatusController& c = MakeRows(2);
  Input(1);
  Input(2);
  // The two signs already shown give way to this one, so the used count is 1 and not 3. The row
  // stays the same, since only a finished combo passes the turn on.
  Input(3);  // a swipe breaks the combo and starts nothing
  EXPECT_EQ(Shown(c, 0), (std::vector<int>{3}));
  EXPECT_EQ(c.usedSignCount[0], 1);
  EXPECT_EQ(c.currentPanel, 0);
}

TEST_F(ComboStatusTest, OneRowIsReusedAndComesBackWholeOnTheNextInput) {
  MakeFight();
  ComboStatusController& c = MakeRows(1);
  Input(1);
  Input(2);
  // Eight frames leave the pop unfinished. With a single row the turn comes straight back to it:
  // (0 + 1) % 1 = 0.
  Input(1, 8);  // mid-pop
  EXPECT_EQ(c.currentPanel, 0);
  Rest();
  // No frame runs after this input, so the full alpha, the scale of 1 and the position at zero
  // must come from handling the event itself, not from an animation catching up later.
  Input(2, 0);
  EXPECT_FLOAT_EQ(Alpha(c, 0), 1.0f);
  EXPECT_FLOAT_EQ(c.panelTransform[0]->transform().LocalScale().x, 1.0f);
  EXPECT_EQ(c.panelTransform[0]->GetComponent<engine::RectTransform>()->anchoredPosition.Get(), engine::Vec2(0.0f));
  EXPECT_EQ(Shown(c, 0), (std::vector<int>{2}));
}

TEST_F(ComboStatusTest, TheGuardAddsNoSignButATiredPlayerPressingItIsStillTold) {
  MakeFight();
  ComboStatusController& c = MakeRows(2);
  Input(-1);
  EXPECT_TRUE(Shown(c, 0).empty());
  EXPECT_EQ(log.Count("PlayerTiredAlert"), 0);

  // The alert needs a player who is locked and worn as well as pressing guard; the same input
  // above, without this state, raised none.
  player->attackLock = true;
  player->moveCondition = 0.5f;
  Events::PlayerInputDecided(-1);
  EXPECT_GE(log.Count("PlayerTiredAlert"), 1);
  EXPECT_TRUE(Shown(c, 0).empty());
  float smallest = 1.0f;
  // The shake is judged by the smallest scale reached within 12 frames, as the scale moves during
  // that time.
  for (int i = 0; i < 12; ++i) {
    Frames(1);
    smallest = std::min(smallest, c.panelTransform[0]->transform().LocalScale().x);
  }
  EXPECT_LT(smallest, 0.8f) << "the row shakes";
}

TEST_F(ComboStatusTest, SignsShowTheButtonsIconsInTheButtonSchemes) {
  struct Case {
    PlayType scheme;
    int touchType;
    const char* sprite;
  };
  // The button icons replace only touch types 1 and 2, and only in the two schemes listed with "x"
  // or "o". Type 5 keeps its touch sprite even with full buttons.
  const Case cases[] = {
      {PlayType::FullButtons, 1, "x"},          {PlayType::FullButtons, 2, "o"},
      {PlayType::ButtonsWithAutoGuard, 2, "o"}, {PlayType::FullButtons, 5, "touch5"},
      {PlayType::NoButtons, 1, "touch1"},       {PlayType::SingleAttackAndGuard, 2, "touch2"},
      {PlayType::FullButtons, 42, "before"},  // no sprite for it: the sign keeps its own
  };
  ComboStatusController& c = MakeRows(1);
  ComboSign* sign = c.signList[0][0].Get();
  ASSERT_NE(sign, nullptr);
  sign->gameObject().SetActive(true);  // a sign finds its controller when first shown
  EXPECT_EQ(ComboSign::comboStatusController.Get(), &c);
  for (const Case& k : cases) {
    GameSettings.FightPlayType = k.scheme;
    // A known value goes in before every case, so a sprite left over from the previous case cannot
    // pass for the result of this one.
    sign->image->sprite = "before";
    sign->touchType = k.touchType;
    sign->Set();
    EXPECT_EQ(sign->image->sprite, k.sprite) << int(k.scheme) << " " << k.touchType;
  }
}

TEST_F(ComboStatusTest, WithoutButtonsTheRowsAreHiddenButInputsStillBecomeAttacks) {
  GameSettings.FightPlayType = PlayType::NoButtons;
  MakeFight();
  ComboStatusController& c = MakeRows(2);
  Frames(1);
  // This is the group on the controller's own object, above the rows, so it hides them all
  // whatever alpha a row has.
  EXPECT_FLOAT_EQ(c.GetComponent<engine::CanvasGroup>()->alpha, 0.0f);
  Events::PlayerInputDecided(2);
  EXPECT_EQ(player->animator->GetInteger("Hit"), 2);
  Frames(10);
  EXPECT_EQ(player->hitStep, 0);
  EXPECT_TRUE(player->inACombo);
}

TEST_F(ComboStatusTest, OpponentInputsPassTheOpponentsGateAndShowNothing) {
  MakeFight();
  ComboStatusController& c = MakeRows(1);
  Events::OpponentInputDecided(1);
  EXPECT_EQ(opponent->animator->GetInteger("Hit"), 1);
  EXPECT_TRUE(Shown(c, 0).empty());

  // The first attack is wiped from both the animator and the predictor's queue. Otherwise the
  // check for 0 below could fail on the old input instead of testing the gate.
  opponent->animator->SetInteger("Hit", 0);
  ComboPredictor::ResetInputQueue(true);
  opponent->moveCondition = 0.1f;  // too tired: refused at the gate
  Events::OpponentInputDecided(2);
  EXPECT_EQ(opponent->animator->GetInteger("Hit"), 0);
}

TEST_F(ComboStatusTest, TheComboTextPlaysOnlyInARunningFightWithBothFightersStanding) {
  MakeFight();
  ComboStatusController& c = MakeRows(1);
  engine::GameObject& text = world.CreateObject("ComboText");
  text.SetActive(false);
  auto& a = text.AddComponent<engine::Animator>();
  a.controller = "CameraShake";
  text.AddComponent<engine::CanvasGroup>();
  text.SetActive(true);
  c.comboTextAnimator = &a;
  // The animator starts disabled, so finding it enabled later means the event switched it on.
  a.SetEnabled(false);

  Events::PlayerComboEnd(0);
  EXPECT_FALSE(a.Enabled()) << "no round running";
  // From here one condition changes at a time: the round runs but the opponent is down, then both
  // stand and the text may play.
  GameLoop::IsGameStarted = true;
  opponent->isDead = true;
  Events::PlayerComboEnd(0);
  EXPECT_FALSE(a.Enabled()) << "after a knock-out";
  opponent->isDead = false;
  Events::PlayerComboEnd(0);
  EXPECT_TRUE(a.Enabled());

  c.HideComboText(0);
  EXPECT_FALSE(a.Enabled());
  EXPECT_FLOAT_EQ(text.GetComponent<engine::CanvasGroup>()->alpha, 0.0f);
}

TEST_F(ComboStatusTest, AResetAWinALossOrTheFinishingPhaseHidesTheCurrentRow) {
  MakeFight();
  ComboStatusController& c = MakeRows(2);
  // The unary plus turns each captureless lambda into a plain function pointer. Without it the
  // four lambdas have four different types and the braced list has no common element type.
  for (auto raise : {+[] { Events::RoundReset(1); }, +[] { Events::PlayerWin(1); }, +[] { Events::PlayerLost(1); },
                     +[] { Events::FinishHim(0); }}) {
    Input(1, 2);
    ASSERT_EQ(Shown(c, c.currentPanel), (std::vector<int>{1}));
    raise();
    EXPECT_TRUE(Shown(c, c.currentPanel).empty());
    EXPECT_FLOAT_EQ(Alpha(c, c.currentPanel), 0.0f);
    EXPECT_EQ(c.usedSignCount[size_t(c.currentPanel)], 0);
    Frames(120);
    // These flags are set back by hand so that the next pass starts with a ready player and both
    // fighters standing, whatever the raised event left behind.
    player->ready = true;
    player->isDead = false;
    opponent->isDead = false;
  }
}

TEST_F(ComboStatusTest, RowsWithoutAFirstSignAreLeftOutAndNoRowsStillRouteInputs) {
  MakeFight();
  // The capture must exist before MakeRows, because the message about the row count is logged
  // while the controller is being set up.
  engine::LogCapture capture;
  ComboStatusController& c = MakeRows(1, 2);
  EXPECT_EQ(c.PanelCount(), 1);
  EXPECT_TRUE(capture.Contains("3 rows but 1 signs"));
  Input(1);
  Input(2);
  Input(1);
  EXPECT_EQ(c.currentPanel, 0) << "round-robin over the rows it has";

  Rest();
  world.Destroy(c.gameObject());
  // The frame lets the destruction finish, so the old controller is gone before another one is
  // made to hear the same events.
  Frames(1);
  ComboStatusController& none = MakeRows(0, 1);
  EXPECT_EQ(none.PanelCount(), 0);
  // A turn among zero rows has no valid index, so the input has to reach the fighter without
  // touching a row.
  Events::PlayerInputDecided(2);
  EXPECT_EQ(player->animator->GetInteger("Hit"), 2);
}

}  // namespace
}  // namespace game
