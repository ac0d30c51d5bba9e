// The upgrade tutorial (see tutorials.h).
#include "game/feedback/tutorials.h"

#include <vector>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/attributes.h"
#include "game/core/game_settings.h"
#include "game/feedback/text_trigger.h"
#include "game/flow/game_loop.h"

namespace game {

namespace {

constexpr float kShadowSpeed = 4.0f;  // alpha per real second: a quarter of a second end to end

// Null when the fighter or its data is missing; the two checks below then report the upgrade as
// not affordable.
const FighterData* PlayerData() {
  const FighterController* player = Fighter::Player.Get();
  return player ? player->fighterData.Get() : nullptr;
}

bool HealthAffordable() {
  const FighterData* data = PlayerData();
  return data && Attributes::IsCoinEnough(data->GetRequiredCoinUpgradeHealth());
}

bool PowerAffordable() {
  const FighterData* data = PlayerData();
  return data && Attributes::IsCoinEnough(data->GetRequiredCoinUpgradePower());
}

void SetActive(const engine::Handle<engine::GameObject>& o, bool on) {
  if (engine::GameObject* g = o.Get()) g->SetActive(on);
}

// A glow lit (one log line each, so a trace shows the tutorial's steps).
void Light(const engine::Handle<engine::GameObject>& glow, const char* which) {
  engine::GameObject* g = glow.Get();
  if (!g) return;
  // Lighting a glow that is already on adds no second log line.
  if (!g->ActiveSelf()) engine::Log::Debug("Upgrade tutorial: the {} glow", which);
  g->SetActive(true);
}

}  // namespace

void Tutorials::OnEnable() {
  if (!GameSettings.ShowUpgradeTutorial) return;
  // One upgrade still at level 0 is enough to arm the tutorial: health 2 and power 0 subscribes,
  // health 1 and power 1 does not.
  if (Attributes::HealthLevel() != 0 && Attributes::PowerLevel() != 0) return;
  AddEvent(EventName::RoundReset, IntAction::Of<&Tutorials::ShowUpgradeTutorial>(this));
  AddEvent(EventName::PlayerHealthUpgraded, IntAction::Of<&Tutorials::HideHealthUpgradeTutorial>(this));
  AddEvent(EventName::PlayerPowerUpgraded, IntAction::Of<&Tutorials::HidePowerUpgradeTutorial>(this));
  AddEvent(EventName::RoundBegin, IntAction::Of<&Tutorials::HideUpgradeTutorial>(this));
}

void Tutorials::ShowUpgradeTutorial(int) {
  const int level = Attributes::ProgressLevelCache();
  if ((Attributes::HealthLevel() >= 1 && Attributes::PowerLevel() >= 1) || level >= 5) {
    // Ends it for good by dropping all the handlers. The hide is then called directly, and does
    // nothing if the tutorial is not up.
    RemoveAllEvents();
    HideUpgradeTutorial(0);
    return;
  }
  // Only skips this round: the handlers stay subscribed, so the next reset tests the level and the
  // coins again.
  if (level <= 1 || !PlayerData() || (!HealthAffordable() && !PowerAffordable())) return;
  isShown = true;
  SetActive(tapToFight, false);
  ShowHealthUpgradeTutorial();
  ShowBottomShadow();
}

// Health first: its glow stays while health has never been bought or cannot be paid for now.
void Tutorials::ShowHealthUpgradeTutorial() {
  if (Attributes::HealthLevel() == 0 || !HealthAffordable()) {
    Light(healthUpgradeGlow, "health");
    return;
  }
  SetActive(healthUpgradeGlow, false);
  ShowPowerUpgradeTutorial();
}

// Power is the last upgrade to point at, so when it cannot be paid for the tutorial ends.
void Tutorials::ShowPowerUpgradeTutorial() {
  if (PowerAffordable()) Light(powerUpgradeGlow, "power");
  else HideUpgradeTutorial(0);
}

// With power at 1 or more both upgrades have been bought and the tutorial ends. Otherwise the glow
// moves to power if the remaining coins cover it.
void Tutorials::HideHealthUpgradeTutorial(int) {
  if (Attributes::PowerLevel() >= 1) {
    HideUpgradeTutorial(0);
    return;
  }
  SetActive(healthUpgradeGlow, false);
  ShowPowerUpgradeTutorial();
}

void Tutorials::HidePowerUpgradeTutorial(int) {
  if (Attributes::HealthLevel() >= 1) {
    HideUpgradeTutorial(0);
    return;
  }
  SetActive(powerUpgradeGlow, false);
  // With the power level now at 1 or more, this call takes its first branch and ends the tutorial.
  // If health is affordable, its glow is left as it stands.
  if (!HealthAffordable()) HideHealthUpgradeTutorial(0);
}

void Tutorials::HideUpgradeTutorial(int) {
  // Several paths lead here, among them each round's beginning. Without this test, a call while
  // nothing is shown would start a fade and pop the prompt up again.
  if (!isShown) return;
  isShown = false;
  engine::Log::Debug("Upgrade tutorial: ends");
  SetActive(healthUpgradeGlow, false);
  SetActive(powerUpgradeGlow, false);
  HideBottomShadow(0);
  engine::GameObject* prompt = tapToFight.Get();
  if (!prompt) return;
  // Must come before the triggers are set below, because TextTrigger::Set returns at once on an
  // inactive object.
  prompt->SetActive(true);
  // Once the fight has begun the prompt stays hidden, but it is back on its object so that its
  // triggers hear the next round's reset (an inactive prompt would never come back).
  if (GameLoop::IsGameStarted) {
    // A tween still running on the prompt would scale it up again after the zero below, so the
    // tweens go first.
    engine::Tweens::Kill(prompt);
    prompt->transform().SetLocalScale(engine::Vec3(0.0f));
    return;
  }
  std::vector<TextTrigger*> triggers;
  prompt->GetComponents<TextTrigger>(triggers);
  // Called directly, since the event that normally shows the prompt may have passed while it was
  // inactive. Each trigger still applies its own delay and bonus-level rule.
  for (TextTrigger* t : triggers) t->Set(0);
}

// Looked up anew on each call, so the fades never hold a group across a wait. Null when the shadow
// or its group is missing.
engine::CanvasGroup* Tutorials::ShadowGroup() const {
  engine::GameObject* shadow = bottomShadow.Get();
  return shadow ? shadow->GetComponent<engine::CanvasGroup>() : nullptr;
}

// One fade at a time: a new one takes over from where the other left the alpha.
void Tutorials::ShowBottomShadow() {
  if (shadowCo_) StopRoutine(shadowCo_);
  shadowCo_ = StartRoutine(ShowBottomShadowCO());
}

void Tutorials::HideBottomShadow(int) {
  if (shadowCo_) StopRoutine(shadowCo_);
  // Stopping the other fade first keeps the two from pulling the alpha in opposite directions.
  shadowCo_ = StartRoutine(HideBottomShadowCO());
}

engine::Routine Tutorials::ShowBottomShadowCO() {
  // Switched on before the fade, since the fade-out leaves the object inactive.
  SetActive(bottomShadow, true);
  engine::CanvasGroup* group = ShadowGroup();
  if (!group) co_return;
  while (group->alpha < 1.0f) {
    // Unscaled time keeps the fade's pace in slow motion. A frame of 0.05 seconds adds 0.2, so a
    // full fade takes five such frames.
    group->alpha += kShadowSpeed * world().time().unscaledDeltaTime;
    co_await engine::EndOfFrame{};
    // The shadow may have been destroyed during the wait, so the pointer is fetched again before
    // the loop reads it.
    group = ShadowGroup();
    if (!group) co_return;
  }
  // The last step can overshoot, for example from 0.9 to 1.1, so the end value is set exactly.
  group->alpha = 1.0f;
}

engine::Routine Tutorials::HideBottomShadowCO() {
  engine::CanvasGroup* group = ShadowGroup();
  // A shadow already clear needs no fade, and its object is left as it is.
  if (!group || group->alpha <= 0.0f) co_return;
  while (group->alpha > 0.0f) {
    group->alpha -= kShadowSpeed * world().time().unscaledDeltaTime;
    co_await engine::EndOfFrame{};
    group = ShadowGroup();
    if (!group) co_return;
  }
  group->alpha = 0.0f;
  // Comes after the loop, so the object goes inactive only once it is fully transparent. A fade-in
  // that takes over earlier stops this routine before it gets here.
  SetActive(bottomShadow, false);
}

namespace {
// isShown is not registered as a field: it is running state that starts false, not scene data.
const engine::Registration<Tutorials> kTutorials("Tutorials", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("bottomShadow", &Tutorials::bottomShadow);
  t.Field("powerUpgradeGlow", &Tutorials::powerUpgradeGlow);
  t.Field("healthUpgradeGlow", &Tutorials::healthUpgradeGlow);
  t.Field("tapToFight", &Tutorials::tapToFight);
  t.Operation("ShowUpgradeTutorial", &Tutorials::ShowUpgradeTutorial);
  t.Operation("HideHealthUpgradeTutorial", &Tutorials::HideHealthUpgradeTutorial);
  t.Operation("HidePowerUpgradeTutorial", &Tutorials::HidePowerUpgradeTutorial);
  t.Operation("HideUpgradeTutorial", &Tutorials::HideUpgradeTutorial);
  t.Operation("HideBottomShadow", &Tutorials::HideBottomShadow);
});
}  // namespace

}  // namespace game
