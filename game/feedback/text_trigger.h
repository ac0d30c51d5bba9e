// A prompt that pops in on a list of hub events, breathes while it is up, and shrinks away on
// another list of events or after a while: the tap-to-fight prompt and its kind. Everything it
// does runs in real time, so a prompt behaves the same in slow motion. Hidden is scale 0 (the
// prompt's object is at scale 0 in the scene).
#pragma once

#include <vector>

#include "engine/core/routine.h"
#include "engine/tween/tween.h"
#include "game/core/brio_base.h"
#include "game/core/event_name.h"

namespace game {

class TextTrigger : public BrioBase {
 public:
  // Set in the scene.
  std::vector<EventName> playOn;  // events that show the prompt
  std::vector<EventName> stopOn;  // events that hide it
  float playDelay = 0.0f;         // real seconds before the pop-in
  bool dontShowOnBonusLevel = false;
  float autoHideTime = 0.0f;  // real seconds after showing that it hides by itself; 0 or less: never
  float beginDuration = 0.25f;
  float endDuration = 0.25f;

  // The running pop-in or breathing step, and the running auto-hide countdown.
  engine::Tween shakeTw;
  engine::RoutineId autoHideCo;

  // Shows the prompt (the argument is ignored). PublicCall is the same for animation events and controls.
  void Set(int);
  void PublicCall() { Set(0); }
  // Shrinks the prompt away.
  void Unset(int);

  void OnEnable() override;
  // A prompt whose object goes away stops breathing.
  void OnDisable() override;

 private:
  void Breathe(bool in);
  engine::Routine AutoHide();
};

}  // namespace game
