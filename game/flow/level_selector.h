// The level selector's persistent parent and its rewarded-advertisement wrapper: the fighters and
// everything else that must outlive a scene load hang under the first selector's object, and every
// rewarded advertisement of the game goes through ShowRewardedAd.
#pragma once

#include <functional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class GameObject;
}

namespace game {

class LevelSelector : public engine::Component {
 public:
  // The object of the persisting selector; empty until the first one is created.
  static inline engine::Handle<engine::GameObject> LevelStaticParent;
  // Round resets counted since the last interstitial.
  static inline int roundPlayCount = 0;
  // Whether the level last tested is a bonus level (every fourth).
  static inline bool IsBonus = false;

  // Shows a rewarded advertisement with `source` as its placement. The callback gets whether the
  // player earned the reward; then RewardedAdShown, and SkipInterstitial when asked. `levelID` is
  // accepted and not used.
  static void ShowRewardedAd(std::string_view source, int levelID, std::function<void(bool)> callback,
                             bool skipInterstitial);
  static void RewardedAdShown(bool success);
  static void SkipInterstitial(bool success);

  // The first selector becomes the persistent parent and survives scene loads.
  void OnCreate() override;
};

}  // namespace game
