// The animation system: updates every enabled animator, then every clip player, then every
// timeline player, once per frame in the Animate phase (after the tweens, before the late
// updates), and keeps the loaded clips, controllers and avatars of its world, each parsed and
// checked once. A refused or missing file is logged once and stays missing (null) for the world's life.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/avatar.h"
#include "engine/animation/clip.h"
#include "engine/animation/controller.h"
#include "engine/core/system.h"

namespace engine {

class Resources;

// Anything the animation system updates. Pass 0 runs first (animators), then 1 (clip players),
// then 2 (timelines, which override what they bind).
class AnimationClient {
 public:
  virtual ~AnimationClient() = default;
  virtual void AnimationUpdate(float scaledDelta, float realDelta) = 0;
};

class AnimationSystem final : public System {
 public:
  static constexpr int kPasses = 3;

  void Animate(World& world, float dt) override;

  void Add(AnimationClient& client, int pass);
  void Remove(AnimationClient& client);
  int ClientCount() const;
  // A running count that animators updating every few frames take their turns from.
  int NextTurn() { return turns_++; }

  // Assets by name: animation/clips/<name>.json, animation/controllers/<name>.json,
  // animation/avatars/<name>.json under the content folder.
  std::shared_ptr<const AnimationClip> Clip(Resources& resources, std::string_view name);
  std::shared_ptr<const AnimatorController> Controller(Resources& resources, std::string_view name);
  std::shared_ptr<const AvatarDef> Avatar(Resources& resources, std::string_view name);

  static std::string ClipFile(std::string_view name) { return "animation/clips/" + std::string(name) + ".json"; }
  static std::string ControllerFile(std::string_view name) {
    return "animation/controllers/" + std::string(name) + ".json";
  }
  static std::string AvatarFile(std::string_view name) { return "animation/avatars/" + std::string(name) + ".json"; }

 private:
  std::vector<AnimationClient*> clients_[kPasses];
  bool holes_ = false;
  int turns_ = 0;
  std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips_;
  std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> controllers_;
  std::map<std::string, std::shared_ptr<const AvatarDef>, std::less<>> avatars_;
};

}  // namespace engine
