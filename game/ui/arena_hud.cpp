// The fight's caption and buttons' panel (see arena_hud.h).
#include "game/ui/arena_hud.h"

#include "engine/camera_rig/camera_brain.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/flow/game_loop.h"
#include "game/flow/level_selector.h"
#include "game/ui/ui_controller.h"

namespace game {

void ArenaHud::OnEnable() {
  AddEvent(EventName::RoundReset, IntAction::Of<&ArenaHud::RoundReset>(this));
  AddEvent(EventName::RoundBegin, IntAction::Of<&ArenaHud::RoundBegin>(this));
  AddEvent(EventName::FinishHim, IntAction::Of<&ArenaHud::FinishHim>(this));
  AddEvent(EventName::PlayerWin, IntAction::Of<&ArenaHud::PlayerWin>(this));
  AddEvent(EventName::PlayerLost, IntAction::Of<&ArenaHud::PlayerLost>(this));
  AddEvent(EventName::OpponentLost, IntAction::Of<&ArenaHud::OpponentLost>(this));
  AddEvent(EventName::TouchEnd, IntAction::Of<&ArenaHud::TouchEnd>(this));
}

void ArenaHud::SetCaption(const char* text) {
  if (engine::Text* t = caption.Get()) t->SetText(text);
}

void ArenaHud::RoundReset(int) {
  phase = Phase::Waiting;
  SetCaption(sayTapToFight ? "TAP TO FIGHT" : "");
}

void ArenaHud::RoundBegin(int) {
  phase = Phase::Fighting;
  SetCaption("");
}

void ArenaHud::FinishHim(int) { SetCaption("FINISH HIM!"); }

void ArenaHud::PlayerWin(int) { RoundOver(Phase::Won); }

void ArenaHud::PlayerLost(int) {
  if (!UIController::Instance) Attributes::AddCoin(25 * Attributes::ProgressLevel());
  RoundOver(Phase::Lost);
}

// After the win the level has already moved on (the fighter data hears PlayerWin, raised before
// this), so the level won is one below the level now.
void ArenaHud::OpponentLost(int) {
  if (!UIController::Instance) Attributes::AddCoin(100 * Attributes::ProgressLevelCache() - 100);
}

// The knock-out plays first: the result (and a tap that leads on) waits for it.
// With the result screens in the interface, they pay and lead on: the HUD only clears its caption.
void ArenaHud::RoundOver(Phase result) {
  phase = result;
  resultShown = false;
  SetCaption("");
  if (UIController::Instance) return;
  StartRoutine(ShowResult());
}

// The fallen fighter lies still, the knock-out slow motion is over and no camera is still moving in.
bool ArenaHud::KnockOutPlayedOut() const {
  const FighterController* fallen = (phase == Phase::Won ? Fighter::Opponent : Fighter::Player).Get();
  if (fallen && !fallen->knockOutDown) return false;
  if (world().time().timeScale < 1.0f) return false;
  const engine::CameraBrain* brain = world().FindObjectOfType<engine::CameraBrain>();
  return !(brain && brain->IsBlending());
}

engine::Routine ArenaHud::ShowResult() {
  const double since = world().time().realtimeSinceStartup;
  while (!KnockOutPlayedOut() && world().time().realtimeSinceStartup - since < double(longestKnockOut))
    co_await engine::EndOfFrame{};
  if (phase != Phase::Won && phase != Phase::Lost) co_return;
  resultShown = true;
  resultAt = world().time().realtimeSinceStartup;
  SetCaption(phase == Phase::Won ? "YOU WIN!\nTap for the next fight" : "YOU LOSE\nTap to try again");
}

void ArenaHud::TouchEnd(int) {
  if (!resultShown || world().time().realtimeSinceStartup - resultAt < resultDelay) return;
  // Not inside this touch's raise: the round loop hears the same touch end, and begins the round
  // from Continue itself.
  resultShown = false;
  Invoke("Continue", 0.0f);
}

void ArenaHud::Continue() {
  if (phase != Phase::Won && phase != Phase::Lost) return;
  const bool retry = phase == Phase::Lost;
  phase = Phase::Waiting;
  resultShown = false;
  GameLoop::ResetRound(retry);
  // A reset that moves on to the next stage's arena begins nothing here: that arena's round loop
  // resets the round again, and the next tap begins it there.
  if (world().SceneLoadPending()) return;
  if (GameLoop* loop = world().FindObjectOfType<GameLoop>()) loop->RoundBegin(0);
}

namespace {
const engine::Registration<ArenaHud> kArenaHud("ArenaHud", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("caption", &ArenaHud::caption);
  t.Field("sayTapToFight", &ArenaHud::sayTapToFight);
  t.Field("resultDelay", &ArenaHud::resultDelay);
  t.Field("longestKnockOut", &ArenaHud::longestKnockOut);
  t.Operation("Continue", &ArenaHud::Continue);
});
}  // namespace

}  // namespace game
