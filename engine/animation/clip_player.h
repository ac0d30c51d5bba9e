// The simple clip player: plays one clip at a time on its object, without a state machine (a
// panel's idle wobble, an effect's flourish). Bone tracks go to the object's bones (through its
// animator's avatar if it has one), path tracks to objects under it; events fire on the object, once
// per pass as in the state machines. Clips named here are content/animation/clips/<name>.json.
// Turned off it stops; turned on with playAutomatically it plays its clip from the start. A
// one-shot clip stops at its end and holds its last pose; root motion is not applied.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/animation/animation_system.h"
#include "engine/animation/clip_binding.h"
#include "engine/core/component.h"

namespace engine {

class ClipPlayer : public Component, public AnimationClient {
 public:
  // Data-set fields.
  std::string clip;               // the clip Play() plays
  bool playAutomatically = true;  // play it whenever the player is turned on
  bool unscaledTime = false;      // advance by real time
  float speed = 1.0f;

  // Plays the clip (or the named one, which becomes the clip) from its start. False when it cannot
  // be loaded (logged once by the animation system).
  bool Play();
  bool Play(std::string_view clipName);
  bool Play(std::shared_ptr<const AnimationClip> loaded);
  void PlayFromStart() { Play(); }  // the operation "Play" that data (buttons, events) may call
  void Stop();                      // the pose stays where it is
  bool IsPlaying() const { return playing_; }
  // Poses the object at a time (seconds) of the current clip without playing it or firing events.
  void Sample(float seconds);
  float Time() const;  // seconds into the current pass
  const AnimationClip* CurrentClip() const { return binding_.Clip(); }

  void AnimationUpdate(float scaledDelta, float realDelta) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool Load(std::string_view name);

  ClipBinding binding_;
  double time_ = 0.0;  // normalized
  bool fresh_ = false;
  bool playing_ = false;
};

}  // namespace engine
