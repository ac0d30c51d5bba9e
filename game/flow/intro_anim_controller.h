// The intro of an arena: a short scripted sequence (a timeline) at the scene's start in which the
// real fighters perform, before the first touch begins the round.
//
// One IntroAnimController is the director: it sits beside the TimelinePlayer, slows time to
// `customTimeScale` when enabled, plays the timeline on its first frame (raising TimeLineBegin) and
// ends the intro when the round begins (or when the timeline calls TimeLineEnded): it raises
// TimeLineEnded and deactivates its object, and with it the intro's camera and actors below it.
// The others are actors: an actor of the player (`isPlayer`) or the opponent (`isOpponent`) lends
// that fighter's body to its own object for the intro (the fighter's animator is turned off, the
// fighter's children move under the actor, whose animator the timeline drives) and gives it back
// at TimeLineEnded; an actor of neither hides `replaceWith` for the intro.
// On a bonus level (a multiple of 4) every intro object switches itself off at once.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/core/brio_base.h"

namespace engine {
class GameObject;
}

namespace game {

class FighterController;

class IntroAnimController : public BrioBase {
 public:
  // Set in the scene.
  bool isDirector = false;
  bool isPlayer = false;
  bool isOpponent = false;
  engine::Handle<engine::GameObject> replaceWith;
  float customTimeScale = 0.9f;

  // The director's end of the intro; subscribed to RoundBegin, and called by the timeline.
  void TimeLineEnded(int);
  // An actor takes and gives back its fighter's body; NonDirectorEnd is subscribed to TimeLineEnded.
  void NonDirectorBegin(int);
  void NonDirectorEnd(int);
  // Called by the timeline (as the operations "SetTimescale", whose argument is the scale in
  // hundredths, and "NormalizeTimescale").
  void SetTimescale(float scale);
  void SetTimescaleHundredths(int hundredths);
  void NormalizeTimescale(int = 0);

  // The fighter whose body an actor wears now, if any.
  FighterController* Wearing() const { return wearing_.Get(); }

  void OnEnable() override;
  void OnStart() override;

 private:
  FighterController* SideFighter() const;
  engine::Handle<FighterController> wearing_;
  engine::Vec3 ownScale_{1.0f};
};

}  // namespace game
