// The pause: Esc, or the window losing the player's attention (focus lost, minimised, the app in
// the background; InputSystem::FocusLost), stops the game and shows a small panel: resume, the sound
// and music options, quit. While paused no time passes for the game (Time::paused: the fight, its
// routines, tweens and the simulated advertisement's countdown stand still), the sound stops, and
// every finger and key is let go so no button stays pressed. Esc again, or resume, goes on; a lost
// focus never resumes by itself. The panel's sound and music buttons are the options of the panel's
// SettingsController, stored as the player's options.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace game {

class PauseMenu : public engine::Component {
 public:
  engine::Handle<engine::GameObject> panel;  // shown while paused

  void OnUpdate() override;
  void OnDisable() override;

  bool IsPaused() const { return paused_; }
  // Bound to the panel's buttons.
  void Pause();
  void Resume();
  void Quit();

 private:
  void Apply(bool paused);
  bool paused_ = false;
};

}  // namespace game
