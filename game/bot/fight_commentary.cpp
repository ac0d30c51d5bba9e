// The demo's commentary lines.
#include "game/bot/fight_commentary.h"

#include <fmt/format.h>

#include "engine/core/world.h"
#include "game/combat/bar_controller.h"
#include "game/combat/bar_panel.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/flow/level_selector.h"

namespace game {
namespace {

// A missing fighter, or one without data, counts as 0 health, so a line can still be written while
// a side is absent.
float HealthOf(const engine::Handle<FighterController>& fighter) {
  const FighterController* fc = fighter.Get();
  const FighterData* data = fc ? fc->fighterData.Get() : nullptr;
  return data ? data->attributes.healthCurrent : 0.0f;
}

int CapacityOf(const engine::Handle<FighterController>& fighter) {
  const FighterController* fc = fighter.Get();
  const FighterData* data = fc ? fc->fighterData.Get() : nullptr;
  return data ? data->attributes.healthCapacity : 0;
}

// Steps count from 0, and the article is part of the text so that it fits straight before "blow".
// Anything but 0 or 1 reads as a third.
const char* Ordinal(int step) {
  switch (step) {
    case 0:
      return "an opening";
    case 1:
      return "a second";
    default:
      return "a third";
  }
}

}  // namespace

// The hub keeps handlers bound to this address. Coins and level are read here so that the first
// award or round end already has a value to compare with.
FightCommentary::FightCommentary(engine::World& world, Output output) : world_(world), output_(std::move(output)) {
  hub_.AddEvent(EventName::RoundBegin, IntAction::Of<&FightCommentary::RoundBegin>(this));
  hub_.AddEvent(EventName::PlayerHit, IntAction::Of<&FightCommentary::PlayerHit>(this));
  hub_.AddEvent(EventName::OpponentHit, IntAction::Of<&FightCommentary::OpponentHit>(this));
  hub_.AddEvent(EventName::PlayerTired, IntAction::Of<&FightCommentary::PlayerTired>(this));
  hub_.AddEvent(EventName::OpponentTired, IntAction::Of<&FightCommentary::OpponentTired>(this));
  hub_.AddEvent(EventName::FinishHim, IntAction::Of<&FightCommentary::FinishHim>(this));
  hub_.AddEvent(EventName::PlayerWin, IntAction::Of<&FightCommentary::PlayerWin>(this));
  hub_.AddEvent(EventName::OpponentWin, IntAction::Of<&FightCommentary::OpponentWin>(this));
  hub_.AddEvent(EventName::RoundEnd, IntAction::Of<&FightCommentary::RoundEnd>(this));
  hub_.AddEvent(EventName::CoinEarned, IntAction::Of<&FightCommentary::CoinEarned>(this));
  hub_.AddEvent(EventName::UnlockScreenShown, IntAction::Of<&FightCommentary::UnlockScreenShown>(this));
  hub_.AddEvent(EventName::CharacterEquip, IntAction::Of<&FightCommentary::CharacterEquip>(this));
  coins_ = Attributes::CoinAmount();
  level_ = Attributes::ProgressLevelCache();
}

FightCommentary::~FightCommentary() {
  // Handlers go first so that no event adds a line during the last flush. The output is still
  // called here, so what it captures must outlive this object.
  hub_.RemoveAllEvents();
  Flush();
}

std::string FightCommentary::Stamp() const {
  const double t = world_.time().time;
  // Whole minutes are cut off and the rest is padded to two digits: 65.5 s gives minute 1 and 5.5
  // s, printed as " 1:05.5".
  const int minutes = int(t / 60.0);
  return fmt::format("{:2d}:{:04.1f}  ", minutes, t - minutes * 60.0);
}

void FightCommentary::Emit(const std::string& line) {
  output_(line);
  ++lines_;
}

void FightCommentary::Say(const std::string& text) {
  if (held_.empty()) {
    SayNow(text);
  } else {
    Hold(text);  // keeps its place after what is held
  }
}

void FightCommentary::SayNow(const std::string& text) { Emit(Stamp() + text); }

// The stamp is taken when the thing happens, not when the line is finally written.
void FightCommentary::Hold(const std::string& text) { held_.push_back(Stamp() + text); }

void FightCommentary::Flush() {
  // The output must not raise an event that holds another line, since that would grow the list
  // while it is being walked.
  for (const std::string& line : held_) Emit(line);
  held_.clear();
  // The finishing bar's stop: the grade and the attack it becomes.
  const BarPanel* panel = BarPanel::Current.Get();
  const BarController* bar = panel ? panel->barController.Get() : nullptr;
  const bool slowing = bar && bar->IsSlowingDown();
  // Reports once, on the change from slowing to stopped. A bar that vanishes while slowing gives
  // no line, and the flag below is cleared all the same.
  if (barSlowing_ && !slowing && bar) {
    const int grade = bar->GetCurrentResult();
    Emit(Stamp() + BarPanel::PerfectionWord(grade) +
         (grade >= 5   ? " The needle stops in the green: the finishing hammer blow."
          : grade >= 3 ? " The needle stops off the green: a kick to finish."
                       : " The needle stops in the red: a punch to finish."));
  }
  barSlowing_ = slowing;
}

std::string FightCommentary::Health() const {
  return fmt::format("you {:.1f}, the opponent {:.1f}", HealthOf(Fighter::Player), HealthOf(Fighter::Opponent));
}

void FightCommentary::RoundBegin(int) {
  // Lines left from the previous round go out first, so what follows is written at once and in
  // order.
  Flush();
  level_ = Attributes::ProgressLevelCache();
  coins_ = Attributes::CoinAmount();
  const std::string& arena = world_.ActiveScene().Name();
  SceneName stage;
  // The stage is read only after the name has been recognised. An unrecognised scene or the loader
  // leaves the last announced arena in place, so coming back to that arena is not announced as a
  // new stage.
  if (arena != arena_ && SceneNameFromText(arena, stage) && stage != SceneName::Loader) {
    Say(arena_.empty() ? fmt::format("The fight is in the {} arena.", arena)
                       : fmt::format("A new stage: the fight moves to the {} arena.", arena));
    arena_ = arena;
  }
  if (Fighter::Opponent && Fighter::Opponent->isBoss) Say("A bonus level: the opponent is a boss.");
  Say(fmt::format("Round begins, level {}: you {:.0f}/{}, the opponent {:.0f}/{}.", level_, HealthOf(Fighter::Player),
                  CapacityOf(Fighter::Player), HealthOf(Fighter::Opponent), CapacityOf(Fighter::Opponent)));
}

void FightCommentary::PlayerHit(int step) {
  const FighterController* o = Fighter::Opponent.Get();
  // The blow that knocks the opponent out has left its combo behind (the knock-out reset the step).
  const std::string which = o && o->isDead ? std::string("the knock-out") : Ordinal(step);
  // The damage is kept by the fighter that was hit, so it is read from the opponent here and from
  // the player in OpponentHit. Flushing afterwards puts a held stun or knock-out line right behind
  // its blow.
  SayNow(fmt::format("You land {} blow for {:.1f}: {}.", which, o ? o->lastHitDamage : 0.0f, Health()));
  Flush();
}

void FightCommentary::OpponentHit(int step) {
  const FighterController* p = Fighter::Player.Get();
  const bool guarded = p && p->isDefencing;
  SayNow(fmt::format("The opponent lands {} blow for {:.1f}{}: {}.", Ordinal(step), p ? p->lastHitDamage : 0.0f,
                     guarded ? " on your guard" : "", Health()));
  Flush();
}

void FightCommentary::PlayerTired(int) { Say("You are tired: no attacks until your stamina is back."); }

void FightCommentary::OpponentTired(int) { Say("The opponent is tired."); }

// Held even when nothing else is waiting, because the line of the blow that caused it comes later.
// With no such line, the next flush writes it.
void FightCommentary::FinishHim(int) { Hold("FINISH HIM! The opponent is stunned: one more blow knocks it out."); }

void FightCommentary::PlayerWin(int level) { Hold(fmt::format("KNOCK-OUT! You win level {}.", level)); }

void FightCommentary::OpponentWin(int level) {
  Hold(fmt::format("KNOCK-OUT! The opponent wins: you lose level {}.", level));
}

void FightCommentary::RoundEnd(int) {
  ++roundsEnded_;
  const int32_t level = Attributes::ProgressLevelCache();
  // Starting at level 4, a cached 5 gives "Next level: 5."; an unchanged 4 gives nothing. A
  // starting level of 0 or less is not compared.
  if (level_ > 0 && level > level_) Hold(fmt::format("Next level: {}.", level));
  level_ = level;
}

void FightCommentary::CoinEarned(int) {
  const int32_t now = Attributes::CoinAmountCache();
  // With 120 known and 170 now, the line says +50 and 170 in all. An equal or lower amount gives
  // only the total. Storing the new amount makes the next award count from there.
  if (coins_ >= 0 && now > coins_) {
    Say(fmt::format("+{} coins ({} in all).", now - coins_, now));
  } else {
    Say(fmt::format("Coins: {} in all.", now));
  }
  coins_ = now;
}

void FightCommentary::UnlockScreenShown(int) {
  const FighterController* p = Fighter::Player.Get();
  Say(fmt::format("Stage cleared: a new fighter ({}) steps up.", p ? p->gameObject().Name() : "?"));
}

void FightCommentary::CharacterEquip(int id) { Say(fmt::format("Now fighting as character {}.", id)); }

}  // namespace game
