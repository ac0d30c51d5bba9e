// The idle and injure states' events, called as the state machine calls them: the guard pose's begin
// and end (the player guarding by hand only), the combo closed on the main idle, and an injury that
// begins once and ends unless the fighter is stunned.
#include "game/combat/fighter_states.h"

#include "combat_fixture.h"
#include "engine/animation/animator.h"
#include "game/core/game_settings.h"

namespace game {
namespace {

using testing::CombatTest;

// Calls the idle and injure states' enter, update and exit by hand on a fighter's own animator,
// then checks the fighter's flags and the events logged. SetUp builds one fight per test, and
// flags such as isDefencing, attackLock and inACombo stay on the fighter from one call to the
// next, so the order of calls matters. log.Take() comes before an action so that Events() reports
// that action alone.
class FighterStatesTest : public CombatTest {
 protected:
  void SetUp() override { MakeFight(); }
  // Keeps the guard, combo and injure events only, so that other events in the log cannot upset
  // the exact comparisons.
  std::vector<std::string> Events() const {
    return log.Only({"PlayerGuardAnimBegin", "PlayerGuardAnimEnd", "PlayerComboInterrupted", "OpponentComboInterrupted",
                     "PlayerInjureBegin", "PlayerInjureEnd", "OpponentInjureBegin", "OpponentInjureEnd"});
  }
  const engine::AnimatorStateInfo info{};
};

TEST_F(FighterStatesTest, TheGuardPoseBeginsAndEndsOnTheMainIdle) {
  using V = std::vector<std::string>;
  // The steps form one sequence: each starts from the flags and the state object the step before
  // it left, so they cannot be reordered or run alone.
  struct Step {
    const char* what;
    std::function<void(AnimatorIdleState&, engine::Animator&)> act;
    V events;
  };
  for (const bool autoGuard : {false, true}) {
    SCOPED_TRACE(autoGuard ? "automatic guard" : "guard by hand");
    GameSettings.FightPlayType = autoGuard ? PlayType::ButtonsWithAutoGuard : PlayType::FullButtons;
    // Both passes use the same player, so the flags the first pass left behind are set back before
    // the second.
    player->isDefenceBeginEventSet = false;
    player->attackLock = false;
    AnimatorIdleState idle;
    idle.isMain = true;
    engine::Animator& a = *player->animator;
    // With the automatic guard the same six steps must log nothing, so both expected lists are
    // empty.
    const V begin = autoGuard ? V{} : V{"PlayerGuardAnimBegin:0"};
    const V end = autoGuard ? V{} : V{"PlayerGuardAnimEnd:0"};
    const Step steps[] = {
        {"entered, not guarding",
         [&](auto& s, auto& an) { player->isDefencing = false, s.OnStateEnter(an, info, 0); },
         {}},
        {"the guard goes up", [&](auto& s, auto& an) { player->isDefencing = true, s.OnStateUpdate(an, info, 0); },
         begin},
        {"held", [&](auto& s, auto& an) { s.OnStateUpdate(an, info, 0); }, {}},
        {"tired: the pose ends", [&](auto& s, auto& an) { player->attackLock = true, s.OnStateUpdate(an, info, 0); },
         end},
        {"rested again", [&](auto& s, auto& an) { player->attackLock = false, s.OnStateUpdate(an, info, 0); }, begin},
        {"the idle is left", [&](auto& s, auto& an) { s.OnStateExit(an, info, 0); }, end},
    };
    for (const Step& step : steps) {
      log.Take();
      step.act(idle, a);
      EXPECT_EQ(Events(), step.events) << step.what;
    }
  }

  // Only the main idle ends the pose; the opponent has none.
  GameSettings.FightPlayType = PlayType::FullButtons;
  // isMain keeps its default here. The guard is up and played by hand, so that default is what
  // keeps the exit silent; anything the entry logs is dropped by Take.
  AnimatorIdleState other;
  player->isDefencing = true;
  player->isDefenceBeginEventSet = false;
  other.OnStateEnter(*player->animator, info, 0);
  log.Take();
  other.OnStateExit(*player->animator, info, 0);
  EXPECT_TRUE(Events().empty());
  AnimatorIdleState opponentIdle;
  opponentIdle.isMain = true;
  opponentIdle.OnStateEnter(*opponent->animator, info, 0);
  opponentIdle.OnStateExit(*opponent->animator, info, 0);
  // Nothing has cleared the log since the other idle was left, so this covers the opponent's entry
  // as well as its exit.
  EXPECT_TRUE(Events().empty());
}

TEST_F(FighterStatesTest, TheMainIdleClosesTheCombo) {
  for (FighterController* f : {player, opponent}) {
    const std::string side = f == player ? "Player" : "Opponent";
    AnimatorIdleState idle;
    // Set directly, since no attack is played; only the state's own entry can close the combo
    // again.
    f->inACombo = true;
    idle.OnStateEnter(*f->animator, info, 0);  // not the main idle: the combo stays open
    EXPECT_TRUE(f->inACombo);
    idle.isMain = true;
    log.Take();
    idle.OnStateEnter(*f->animator, info, 0);
    EXPECT_FALSE(f->inACombo);
    EXPECT_EQ(Events(), (std::vector<std::string>{side + "ComboInterrupted:0"}));
  }
}

TEST_F(FighterStatesTest, AnInjuryBeginsOnceAndEndsUnlessStunned) {
  for (FighterController* f : {player, opponent}) {
    const std::string side = f == player ? "Player" : "Opponent";
    SCOPED_TRACE(side);
    engine::Animator& a = *f->animator;
    AnimatorInjureState injure;
    log.Take();
    injure.OnStateEnter(a, info, 0);
    injure.OnStateEnter(a, info, 0);  // again while injured: nothing more
    EXPECT_TRUE(f->isInjured);
    EXPECT_EQ(Events(), (std::vector<std::string>{side + "InjureBegin:0"}));
    // The exit reads "Stunned" from the animator. The same state is left twice: with it set,
    // isInjured stays and nothing is logged; with it cleared, the injury ends with one event.
    a.SetBool("Stunned", true);
    log.Take();
    injure.OnStateExit(a, info, 0);
    EXPECT_TRUE(f->isInjured) << "a stunned fighter stays injured";
    EXPECT_TRUE(Events().empty());
    a.SetBool("Stunned", false);
    injure.OnStateExit(a, info, 0);
    EXPECT_FALSE(f->isInjured);
    EXPECT_EQ(Events(), (std::vector<std::string>{side + "InjureEnd:0"}));
  }
}

}  // namespace
}  // namespace game
