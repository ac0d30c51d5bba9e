// The per-frame passes over animators, clip players and timelines, and the asset caches.
#include "engine/animation/animation_system.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"

namespace engine {

void AnimationSystem::Animate(World& world, float dt) {
  // Both clocks go to each client, which picks between them itself.
  const float real = world.time().unscaledDeltaTime;
  for (auto& list : clients_) {
    // Clients added during the pass wait for the next frame; removed ones leave a hole.
    const size_t n = list.size();
    // Goes by index and reads the list afresh at each step, because an update may call Add, and
    // the push_back can move the vector's storage.
    for (size_t i = 0; i < n; ++i)
      if (AnimationClient* c = list[i]) c->AnimationUpdate(dt, real);
  }
  // Holes are closed only after all passes are done. Erasing during a pass would shift later
  // clients down a place, and one of them would miss its update.
  if (holes_) {
    for (auto& list : clients_) list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    holes_ = false;
  }
}

// Out-of-range passes are clamped: -1 becomes 0 and 7 becomes 2. Adding twice to one pass does
// nothing, but the other passes are not searched.
void AnimationSystem::Add(AnimationClient& client, int pass) {
  auto& list = clients_[std::clamp(pass, 0, kPasses - 1)];
  if (std::find(list.begin(), list.end(), &client) == list.end()) list.push_back(&client);
}

// Leaves a null instead of erasing, so it may be called from inside an update: indexes stay put,
// and a client removed before its turn is skipped.
void AnimationSystem::Remove(AnimationClient& client) {
  for (auto& list : clients_) {
    for (auto& c : list) {
      if (c == &client) {
        c = nullptr;
        holes_ = true;
      }
    }
  }
}

int AnimationSystem::ClientCount() const {
  int n = 0;
  for (const auto& list : clients_)
    for (auto* c : list) n += c ? 1 : 0;
  return n;
}

// Looks in the cache, then loads. The result is stored even when it is null, so a bad name costs
// one file read and one log line.
std::shared_ptr<const AnimationClip> AnimationSystem::Clip(Resources& resources, std::string_view name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  const std::string file = ClipFile(name);
  std::shared_ptr<const AnimationClip> clip;
  if (auto doc = resources.LoadJson(file)) {
    ClipLoad load = LoadClip(*doc, std::string(name));
    if (!load.clip) Log::Error("Clip refused: {}: {}", file, load.error);
    clip = std::move(load.clip);
  }
  clips_.emplace(std::string(name), clip);
  return clip;
}

// Cached like Clip. The callback fetches the controller's clips through Clip, so controllers
// naming the same clip share one copy.
std::shared_ptr<const AnimatorController> AnimationSystem::Controller(Resources& resources, std::string_view name) {
  if (auto it = controllers_.find(name); it != controllers_.end()) return it->second;
  const std::string file = ControllerFile(name);
  std::shared_ptr<const AnimatorController> controller;
  if (auto doc = resources.LoadJson(file)) {
    ControllerLoad load =
        LoadController(*doc, std::string(name), [&](const std::string& clip) { return Clip(resources, clip); });
    if (!load.controller) Log::Error("Controller refused: {}: {}", file, load.error);
    controller = std::move(load.controller);
  }
  controllers_.emplace(std::string(name), controller);
  return controller;
}

std::shared_ptr<const AvatarDef> AnimationSystem::Avatar(Resources& resources, std::string_view name) {
  if (auto it = avatars_.find(name); it != avatars_.end()) return it->second;
  const std::string file = AvatarFile(name);
  std::shared_ptr<const AvatarDef> avatar;
  if (auto doc = resources.LoadJson(file)) {
    AvatarLoad load = LoadAvatar(*doc, std::string(name));
    if (!load.avatar) Log::Error("Avatar refused: {}: {}", file, load.error);
    avatar = std::move(load.avatar);
  }
  avatars_.emplace(std::string(name), avatar);
  return avatar;
}

}  // namespace engine
