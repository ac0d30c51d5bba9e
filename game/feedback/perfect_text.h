// A compliment that pops up over the fight: "GOOD!", "GREAT!" or "PERFECT!", each in its own colours
// (body and outline). A play sets the words and colours, shows the object and plays its animation
// from the start (a pop-in that fades away); HideText takes it off at once. The fight HUD plays
// "PERFECT!" for the opponent when a combo of its lands in full.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class Animator;
class Text;
}  // namespace engine

namespace game {

class PerfectText : public engine::Component {
 public:
  // Set in the scene.
  engine::Color perfectInnterText{1.0f, 0.83f, 0.29f, 1.0f};
  engine::Color perfectOutlineText{0.55f, 0.05f, 0.12f, 1.0f};
  engine::Color goodInnterText{0.49f, 0.98f, 1.0f, 1.0f};
  engine::Color goodOutlineText{0.05f, 0.2f, 0.45f, 1.0f};

  // Taken from the object when created.
  engine::Handle<engine::Animator> animator;
  engine::Handle<engine::Text> text;

  void PlayGoodAnimation();
  void PlayGreatAnimation();
  void PlayPerfectAnimation();
  void HideText();

  void OnCreate() override;

 private:
  void Play(const char* words, const engine::Color& body, const engine::Color& outline);
};

}  // namespace game
