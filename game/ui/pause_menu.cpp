// The pause and its panel (see pause_menu.h).
#include "game/ui/pause_menu.h"

#include "engine/audio/audio_system.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

namespace game {

void PauseMenu::OnUpdate() {
  const engine::InputSystem& input = world().GetSystem<engine::InputSystem>();
  if (input.FocusLost() && !paused_) {
    engine::Log::Info("Pause: the window lost focus");
    Pause();
  } else if (input.GetKeyDown(engine::Key::Escape)) {
    paused_ ? Resume() : Pause();
  }
}

void PauseMenu::OnDisable() {
  // The game must not stay frozen behind a panel that went away.
  if (paused_) Apply(false);
}

void PauseMenu::Apply(bool paused) {
  paused_ = paused;
  world().time().paused = paused;
  world().GetSystem<engine::AudioSystem>().SetPaused(paused);
  if (engine::GameObject* p = panel.Get()) p->SetActive(paused);
}

void PauseMenu::Pause() {
  if (paused_) return;
  // Fingers and keys held now would stay pressed through the pause.
  world().GetSystem<engine::InputSystem>().FeedReleaseAll();
  Apply(true);
  engine::Log::Info("Paused");
}

void PauseMenu::Resume() {
  if (!paused_) return;
  Apply(false);
  engine::Log::Info("Resumed");
}

void PauseMenu::Quit() {
  engine::Log::Info("Quit from the pause panel");
  world().RequestQuit();
}

namespace {
const engine::Registration<PauseMenu> kPauseMenu("PauseMenu", [](auto& t) {
  t.Field("panel", &PauseMenu::panel);
  t.Operation("Pause", &PauseMenu::Pause);
  t.Operation("Resume", &PauseMenu::Resume);
  t.Operation("Quit", &PauseMenu::Quit);
});
}  // namespace

}  // namespace game
